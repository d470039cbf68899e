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

#include "support/LinkPair.h"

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
            while (QTcpSocket* accepted = m_server.nextPendingConnection()) {
                new LinkPair<Way>(
                    accepted, m_target, m_port,
                    [this](QTcpSocket* from, QTcpSocket* to, QObject* parent) { return new Way(from, to, m_oneWayMs, parent); },
                    0, this);
            }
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
        void Start() { Deliver(); }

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

    QTcpServer m_server;
    QHostAddress m_target;
    quint16 m_port;
    int m_oneWayMs;
};
