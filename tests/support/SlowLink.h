#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>

// A slow line between two ends on this machine: listens on 127.0.0.1 and, for each connection it
// accepts, connects to the target port and carries both directions in segments of at most
// `segment` bytes, one after the other at `bitsPerSecond`, as a slow link with a small MTU hands
// a long line over in pieces. Each segment is written on its own with Nagle off on both sides, so
// the receiver may read it before the next arrives. A single-shot timer per segment paces it:
// nothing runs while nothing is due. What the line has not carried yet waits in the sending
// end's socket (at most ReadAhead in the relay), so a fast sender is slowed by its window.
class SlowLink : public QObject
{
public:
    struct Terms
    {
        qint64 bitsPerSecond = 1'000'000;
        qsizetype segment = 536;
    };
    static constexpr qint64 ReadAhead = 64 * 1024;

    // 1 Mbit/s in segments of 536 bytes.
    explicit SlowLink(quint16 target) : SlowLink(target, Terms()) {}
    SlowLink(quint16 target, Terms terms, QObject* parent = nullptr) : QObject(parent), m_target(target), m_terms(terms)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* accepted = m_server.nextPendingConnection())
                new Pair(accepted, m_target, m_terms, this);
        });
    }

    // The connections go first, while the listener is still here.
    ~SlowLink() override
    {
        const QObjectList pairs = children();
        qDeleteAll(pairs);
    }

    quint16 Port() const { return m_server.serverPort(); }

private:
    // One direction of one connection.
    class Way : public QObject
    {
    public:
        Way(QTcpSocket* from, QTcpSocket* to, const Terms& terms, QObject* parent)
            : QObject(parent), m_from(from), m_to(to), m_terms(terms)
        {
            m_timer.setSingleShot(true);
            m_timer.setTimerType(Qt::PreciseTimer);
            m_clock.start();
            connect(&m_timer, &QTimer::timeout, this, &Way::Pump);
            connect(m_from, &QTcpSocket::readyRead, this, &Way::Pump);
            connect(m_from, &QTcpSocket::disconnected, this, &Way::Pump);
            connect(m_to, &QTcpSocket::bytesWritten, this, &Way::Pump);
        }

        // Sends the next segment when the line is free, the far end connected and its socket
        // has handed the last one to the kernel.
        void Pump()
        {
            if (m_timer.isActive() || m_to->state() != QAbstractSocket::ConnectedState || m_to->bytesToWrite() > 0)
                return;
            const QByteArray piece = m_from->read(m_terms.segment);
            if (piece.isEmpty()) {
                // All the closed end sent has crossed: the close follows it.
                if (m_from->state() != QAbstractSocket::ConnectedState)
                    m_to->disconnectFromHost();
                return;
            }
            // The next may start once this one has crossed the line. Due times add up exactly,
            // so the timer's whole milliseconds do not drift the rate. The timer runs before the
            // write, whose bytesWritten may come back here at once.
            const qint64 now = m_clock.nsecsElapsed();
            m_due = std::max(m_due, now) + piece.size() * 8 * 1'000'000'000 / m_terms.bitsPerSecond;
            m_timer.start(std::chrono::milliseconds((m_due - now + 999'999) / 1'000'000));
            m_to->write(piece);
            m_to->flush();
        }

    private:
        QTcpSocket* m_from;
        QTcpSocket* m_to;
        const Terms m_terms;
        QTimer m_timer;
        QElapsedTimer m_clock;
        qint64 m_due = 0;   // when the last segment has crossed, on m_clock
    };

    // The accepted connection and the one made for it to the target; gone once both are closed.
    class Pair : public QObject
    {
    public:
        Pair(QTcpSocket* accepted, quint16 target, const Terms& terms, SlowLink* link) : QObject(link), m_near(accepted)
        {
            m_near->setParent(this);
            m_far = new QTcpSocket(this);
            for (QTcpSocket* s : {m_near, m_far}) {
                s->setReadBufferSize(ReadAhead);
                connect(s, &QTcpSocket::disconnected, this, &Pair::Ended);
            }
            m_near->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto* out = new Way(m_near, m_far, terms, this);
            auto* back = new Way(m_far, m_near, terms, this);
            connect(m_far, &QTcpSocket::connected, this, [this, out, back] {
                m_reached = true;
                m_far->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                out->Pump();
                back->Pump();
            });
            // A target that cannot be reached closes the accepted end too.
            connect(m_far, &QTcpSocket::errorOccurred, this, [this] {
                if (!m_reached)
                    m_near->abort();
            });
            m_far->connectToHost(QHostAddress::LocalHost, target);
        }
        // Closing the sockets below must not reach the ways, which go with them.
        ~Pair() override
        {
            m_near->disconnect();
            m_far->disconnect();
        }

    private:
        void Ended()
        {
            if (m_near->state() == QAbstractSocket::UnconnectedState && m_far->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
        }

        QTcpSocket* m_near;
        QTcpSocket* m_far = nullptr;
        bool m_reached = false;
    };

    QTcpServer m_server;
    quint16 m_target;
    Terms m_terms;
};
