#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/LinkPair.h"

// A line between two ends on this machine whose one way can be held: listens on 127.0.0.1 and,
// for each connection it accepts, connects to the target port and carries both directions as
// they come, but for what the connecting end sends while the line is held, which waits in the
// line until it is released and then goes in the order it came. So a test decides which of two
// peers' lines reaches a third first.
class HeldLink : public QObject
{
public:
    explicit HeldLink(quint16 target, QObject* parent = nullptr) : QObject(parent), m_target(target)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* accepted = m_server.nextPendingConnection()) {
                new LinkPair<Way>(
                    accepted, QHostAddress::LocalHost, m_target,
                    // Each pair makes its way from the connecting end first.
                    [this, up = true](QTcpSocket* from, QTcpSocket* to, QObject* parent) mutable {
                        auto* way = new Way(from, to, up ? this : nullptr, parent);
                        up = false;
                        return way;
                    },
                    0, this);
            }
        });
    }
    ~HeldLink() override
    {
        const QObjectList pairs = children();
        qDeleteAll(pairs);
    }

    quint16 Port() const { return m_server.serverPort(); }
    void Hold() { m_held = true; }
    void Release()
    {
        m_held = false;
        for (const QPointer<Way>& way : std::as_const(m_ups)) {
            if (way)
                way->Take();
        }
    }
    // What the connecting ends sent that waits for the release.
    qint64 Held() const
    {
        qint64 n = 0;
        for (const QPointer<Way>& way : m_ups)
            n += way ? way->Waiting() : 0;
        return n;
    }

private:
    class Way : public QObject
    {
    public:
        // line: the link whose hold this way keeps, for the way from the connecting end; else none.
        Way(QTcpSocket* from, QTcpSocket* to, HeldLink* line, QObject* parent)
            : QObject(parent), m_from(from), m_to(to), m_line(line)
        {
            if (m_line)
                m_line->m_ups.append(this);
            connect(m_from, &QTcpSocket::readyRead, this, &Way::Take);
            connect(m_from, &QTcpSocket::disconnected, this, [this] {
                m_closed = true;
                Take();
            });
        }
        void Start()
        {
            m_started = true;
            Take();
        }
        void Take()
        {
            if (!m_started || (m_line && m_line->m_held))
                return;
            if (m_from->bytesAvailable() > 0)
                m_to->write(m_from->readAll());
            if (m_closed)
                m_to->disconnectFromHost();
        }
        qint64 Waiting() const { return m_from->bytesAvailable(); }

    private:
        QTcpSocket* m_from;
        QTcpSocket* m_to;
        HeldLink* m_line;
        bool m_started = false;
        bool m_closed = false;
    };

    QTcpServer m_server;
    quint16 m_target;
    bool m_held = false;
    QList<QPointer<Way>> m_ups;
};
