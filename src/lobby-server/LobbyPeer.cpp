#include "LobbyPeer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <random>
#include <utility>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "protocol/UnsentBound.h"

LobbyPeer::LobbyPeer(QTcpSocket* socket, QObject* parent) : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    bool v4 = false;
    const quint32 ip = m_socket->peerAddress().toIPv4Address(&v4);
    m_address = v4 ? QHostAddress(ip).toString() : m_socket->peerAddress().toString();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_codec.SetStartSource([] {
        static std::mt19937 gen{std::random_device{}()};
        return int(gen() % 10);
    });
    m_stall = new QTimer(this);
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this, [this] { Drop(); });
    m_notice = new QTimer(this);
    m_notice->setSingleShot(true);
    connect(m_notice, &QTimer::timeout, this, &LobbyPeer::SendMissed);
    // Whatever the client takes starts the limit again; all of it taken stops it, tells a
    // client that was left lines out how many, sends the answers held back, and brings lists held
    // back up to date.
    connect(m_socket, &QTcpSocket::bytesWritten, m_stall, [this] {
        if (m_socket->bytesToWrite() > 0) {
            m_stall->start();
            return;
        }
        m_stall->stop();
        SendMissed();
        SendDeferred();
        if (Stale && !m_closing)
            Q_EMIT CaughtUp(this);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &LobbyPeer::Read);
    connect(m_socket, &QTcpSocket::disconnected, this, &LobbyPeer::Lost);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &LobbyPeer::Lost);
}

LobbyPeer::~LobbyPeer()
{
    m_socket->disconnect(this);
}

void LobbyPeer::Send(const QString& text)
{
    if (m_closing)
        return;
    QByteArray out;
    for (const QString& line : text.split(u'\r')) {
        const QByteArray rolled = m_codec.Roll(line);
        if (!rolled.isEmpty())
            out.append(rolled).append('\r');
    }
    UnsentBound::WriteNow(*m_socket, out);
    // What the kernel did not take waits for the client to read.
    if (m_socket->bytesToWrite() > 0 && !m_stall->isActive())
        m_stall->start();
    if (UnsentBound::Passed(*m_socket)) {
        // A client that never reads. Not dropped here: this runs inside a send to everyone.
        m_closing = true;
        QMetaObject::invokeMethod(this, [this] { Drop(); }, Qt::QueuedConnection);
    }
}

void LobbyPeer::SendShed(const QString& line, qint64 above)
{
    if (m_closing)
        return;
    if (Behind(above)) {
        ++m_missed;
        return;
    }
    SendMissed();
    Send(line);
}

void LobbyPeer::Answer(const QString& line, qint64 above)
{
    if (m_closing)
        return;
    if (Behind(above)) {
        m_deferredSize -= m_deferred.removeAll(line) * line.size();
        m_deferred.append(line);
        m_deferredSize += line.size();
        while (m_deferred.size() > MaxDeferred || m_deferredSize > MaxDeferredBytes)
            m_deferredSize -= m_deferred.takeFirst().size();
        return;
    }
    SendDeferred();
    Send(line);
}

void LobbyPeer::SendDeferred()
{
    if (m_deferred.isEmpty() || m_closing)
        return;
    m_deferredSize = 0;
    Send(std::exchange(m_deferred, {}).join(u'\r'));
}

void LobbyPeer::SendMissed()
{
    if (m_missed == 0 || m_closing)
        return;
    // Under a crowd a reader falls behind and catches up again all the time: a notice each time
    // would be half of what it reads.
    if (m_lastNotice.isValid() && m_lastNotice.elapsed() < MissedEvery) {
        if (!m_notice->isActive())
            m_notice->start(int(MissedEvery - m_lastNotice.elapsed()));
        return;
    }
    m_notice->stop();
    m_lastNotice.start();
    Send(QStringLiteral("AdChat|*%1 lines of lobby chat and pages missed").arg(std::exchange(m_missed, 0)));
}

void LobbyPeer::Refuse(const QString& code)
{
    if (m_closing)
        return;
    UnsentBound::WriteNow(*m_socket, QByteArray("Err:") + code.toLatin1() + '\r');
    m_closing = true;
    m_socket->disconnectFromHost();
}

void LobbyPeer::Drop()
{
    m_closing = true;
    m_socket->abort();
    Lost();
}

bool LobbyPeer::Congested() const
{
    return Behind(RelayCongestedAbove);
}

void LobbyPeer::HoldFor(LobbyPeer* to, int limitMs)
{
    if (m_onHold || !to || to == this)
        return;
    m_onHold = true;
    auto* watch = new QObject(this);
    m_holdWatch = watch;
    const auto release = [this, watch] {
        if (m_holdWatch != watch)
            return;
        m_holdWatch = nullptr;
        watch->deleteLater();
        m_onHold = false;
        QMetaObject::invokeMethod(this, [this] { Read(); }, Qt::QueuedConnection);
    };
    connect(to->m_socket, &QTcpSocket::bytesWritten, watch, [to, release] {
        if (to->m_socket->bytesToWrite() <= RelayResumeAt)
            release();
    });
    connect(to, &LobbyPeer::Gone, watch, release);
    connect(to, &QObject::destroyed, watch, release);
    auto* limit = new QTimer(watch);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, watch, [this, to, watch, release] {
        if (m_holdWatch != watch)
            return;
        Q_EMIT HoldExpired(this, to);
        release();
    });
    limit->start(limitMs);
}

void LobbyPeer::SetStallLimit(int ms)
{
    m_stall->setInterval(ms);
}

void LobbyPeer::Rest(qint64 ms)
{
    if (ms <= 0)
        return;
    ms = std::max(ms, MinRest);
    if (Resting() && m_rest->remainingTime() >= ms)
        return;
    // Past two allowances at once, the longer rest holds.
    if (!m_rest) {
        m_rest = new QTimer(this);
        m_rest->setSingleShot(true);
        connect(m_rest, &QTimer::timeout, this, &LobbyPeer::EndRest);
    }
    m_rest->start(std::chrono::milliseconds(ms));
    // This runs inside the handling of the client's line: the drop waits for the loop.
    if (PeerClosed())
        QMetaObject::invokeMethod(this, [this] { Drop(); }, Qt::QueuedConnection);
}

void LobbyPeer::RelaysDueIn(qint64 ms)
{
    if (ms < 0) {
        if (m_relaysDue)
            m_relaysDue->stop();
        return;
    }
    if (!m_relaysDue) {
        m_relaysDue = new QTimer(this);
        m_relaysDue->setSingleShot(true);
        // Never early: a deadline not yet come would only be looked at again.
        m_relaysDue->setTimerType(Qt::PreciseTimer);
        connect(m_relaysDue, &QTimer::timeout, this, [this] { Q_EMIT RelaysDue(this); });
    }
    m_relaysDue->start(std::chrono::milliseconds(ms));
}

void LobbyPeer::EndRest()
{
    if (PeerClosed()) {
        Drop();
        return;
    }
    Read();
}

bool LobbyPeer::PeerClosed() const
{
#ifdef __linux__
    const qintptr fd = m_socket->socketDescriptor();
    if (m_closing || fd < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    return info.tcpi_state != TCP_ESTABLISHED;
#else
    return false;
#endif
}

bool LobbyPeer::Resting() const
{
    return m_rest && m_rest->isActive();
}

void LobbyPeer::Read()
{
    if (m_onHold || Resting())
        return;
    // A bounded number of lines a pass, as the game's connections take them.
    if (m_splitter.Run(m_codec, *this, LineSplitter::LinesPerPass) == LineSplitter::Outcome::More && !m_morePending) {
        m_morePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_morePending = false;
                Read();
            },
            Qt::QueuedConnection);
    }
}

void LobbyPeer::Lost()
{
    if (m_gone)
        return;
    m_gone = true;
    m_closing = true;
    Q_EMIT Gone(this);
}

bool LobbyPeer::TakesLines()
{
    return !m_closing && m_socket->state() == QAbstractSocket::ConnectedState;
}

qint64 LobbyPeer::Held() const
{
    return m_splitter.Held() + m_socket->bytesAvailable();
}

qint64 LobbyPeer::Unsent() const
{
    return m_socket->bytesToWrite();
}

QByteArray LobbyPeer::More()
{
    return m_socket->readAll();
}

bool LobbyPeer::Flood()
{
    Drop();
    return true;
}

bool LobbyPeer::Err(const QString&)
{
    // A client has nothing to refuse the lobby; an undecodable line ends it too.
    Drop();
    return true;
}

bool LobbyPeer::Cmd(const QString& cmd, const QString& data)
{
    Q_EMIT Line(this, cmd, data);
    // On hold or resting, the rest of the pass waits where it is; dropped by its line, it reads
    // no more from a socket already closed.
    return !m_closing && !m_onHold && !Resting();
}

void LobbyPeer::Stray()
{
    Drop();
}
