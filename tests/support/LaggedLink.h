#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <utility>

// A distant line between two ends on this machine: listens on 127.0.0.1 and, for each connection
// it accepts, connects to the target and carries both directions `oneWayMs` late, whatever their
// size, so a peer's round trip is as long as a far player's rather than loopback's microseconds.
// One single-shot timer per direction runs for the earliest arrival due: nothing runs while
// nothing is due.
class LaggedLink : public QObject
{
public:
    LaggedLink(const QHostAddress& target, quint16 port, int oneWayMs, QObject* parent = nullptr)
        : QObject(parent), m_target(target), m_port(port), m_oneWayMs(oneWayMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* accepted = m_server.nextPendingConnection())
                new Pair(accepted, *this);
        });
    }
    // The connections go first, while the listener is still here.
    ~LaggedLink() override
    {
        const QObjectList pairs = children();
        qDeleteAll(pairs);
    }

    quint16 Port() const { return m_server.serverPort(); }

private:
    // One direction of one connection: what arrives, handed on `oneWayMs` later; the close too.
    class Way : public QObject
    {
    public:
        Way(QTcpSocket* from, QTcpSocket* to, int oneWayMs, QObject* parent)
            : QObject(parent), m_from(from), m_to(to), m_oneWayMs(oneWayMs)
        {
            m_clock.start();
            m_timer.setSingleShot(true);
            m_timer.setTimerType(Qt::PreciseTimer);
            connect(&m_timer, &QTimer::timeout, this, &Way::Deliver);
            connect(m_from, &QTcpSocket::readyRead, this, &Way::Take);
            connect(m_from, &QTcpSocket::disconnected, this, [this] {
                Take();
                m_due.emplace_back(m_clock.elapsed() + m_oneWayMs, QByteArray());
                m_closeQueued = true;
                Arm();
            });
        }
        // What the far end could not be sent yet, once it is connected.
        void Deliver()
        {
            if (m_to->state() != QAbstractSocket::ConnectedState)
                return;
            const qint64 now = m_clock.elapsed();
            while (!m_due.empty() && m_due.front().first <= now) {
                QByteArray bytes = std::move(m_due.front().second);
                m_due.pop_front();
                if (bytes.isEmpty()) {
                    m_to->disconnectFromHost();
                    return;
                }
                m_to->write(bytes);
            }
            Arm();
        }

    private:
        void Take()
        {
            if (m_closeQueued)
                return;
            const QByteArray bytes = m_from->readAll();
            if (bytes.isEmpty())
                return;
            m_due.emplace_back(m_clock.elapsed() + m_oneWayMs, bytes);
            Arm();
        }
        void Arm()
        {
            if (m_due.empty() || m_timer.isActive())
                return;
            m_timer.start(int(std::max<qint64>(0, m_due.front().first - m_clock.elapsed())));
        }

        QTcpSocket* m_from;
        QTcpSocket* m_to;
        const int m_oneWayMs;
        QElapsedTimer m_clock;
        QTimer m_timer;
        std::deque<std::pair<qint64, QByteArray>> m_due;   // when, on m_clock; empty bytes: the close
        bool m_closeQueued = false;
    };

    // The accepted connection and the one made for it to the target; gone once both are closed.
    class Pair : public QObject
    {
    public:
        Pair(QTcpSocket* accepted, LaggedLink& link) : QObject(&link), m_near(accepted)
        {
            m_near->setParent(this);
            m_far = new QTcpSocket(this);
            for (QTcpSocket* s : {m_near, m_far}) {
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                connect(s, &QTcpSocket::disconnected, this, &Pair::Ended);
            }
            auto* out = new Way(m_near, m_far, link.m_oneWayMs, this);
            auto* back = new Way(m_far, m_near, link.m_oneWayMs, this);
            connect(m_far, &QTcpSocket::connected, this, [this, out, back] {
                m_reached = true;
                m_far->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                out->Deliver();
                back->Deliver();
            });
            // A target that cannot be reached closes the accepted end too.
            connect(m_far, &QTcpSocket::errorOccurred, this, [this] {
                if (!m_reached)
                    m_near->abort();
            });
            m_far->connectToHost(link.m_target, link.m_port);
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
    QHostAddress m_target;
    quint16 m_port;
    int m_oneWayMs;
};
