#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "support/LinkPair.h"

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
            while (QTcpSocket* accepted = m_server.nextPendingConnection()) {
                new LinkPair<Way>(
                    accepted, QHostAddress::LocalHost, m_target,
                    [this](QTcpSocket* from, QTcpSocket* to, QObject* parent) { return new Way(from, to, m_terms, parent); },
                    ReadAhead, this);
            }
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

        void Start() { Pump(); }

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

    QTcpServer m_server;
    quint16 m_target;
    Terms m_terms;
};
