#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <functional>

// One connection carried by a line of this machine (SlowLink, LaggedLink): the accepted end and
// the one made for it to the target, each direction a `Way` of the line's own, made by `make`
// and started (Way::Start) once the target is reached. Gone once both ends are closed.
template <class Way> class LinkPair : public QObject
{
public:
    using MakeWay = std::function<Way*(QTcpSocket* from, QTcpSocket* to, QObject* parent)>;

    // readAhead: what each end's socket reads ahead of the way; 0 for no bound.
    LinkPair(QTcpSocket* accepted, const QHostAddress& target, quint16 port, const MakeWay& make, qint64 readAhead,
             QObject* line)
        : QObject(line), m_near(accepted)
    {
        m_near->setParent(this);
        m_far = new QTcpSocket(this);
        for (QTcpSocket* s : {m_near, m_far}) {
            if (readAhead > 0)
                s->setReadBufferSize(readAhead);
            connect(s, &QTcpSocket::disconnected, this, &LinkPair::Ended);
        }
        m_near->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Way* out = make(m_near, m_far, this);
        Way* back = make(m_far, m_near, this);
        connect(m_far, &QTcpSocket::connected, this, [this, out, back] {
            m_reached = true;
            m_far->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            out->Start();
            back->Start();
        });
        // A target that cannot be reached closes the accepted end too.
        connect(m_far, &QTcpSocket::errorOccurred, this, [this] {
            if (!m_reached)
                m_near->abort();
        });
        m_far->connectToHost(target, port);
    }
    // Closing the sockets below must not reach the ways, which go with them.
    ~LinkPair() override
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
