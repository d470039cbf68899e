#include "protocol/PlixSocket.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <random>
#include <sys/socket.h>
#include <utility>

#include "protocol/SeedStamp.h"
#include "protocol/UnsentBound.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"

namespace {

// The first line's start number comes from the program's general random source.
int StartDigit()
{
    if (znkGlobals::RndVal)
        return int(znkGlobals::RndVal->Number() * 10);
    static std::mt19937 fallback{std::random_device{}()};
    return int(fallback() % 10);
}

// A dual-stack listener sees IPv4 peers as "::ffff:a.b.c.d"; the rest of the program (bans,
// private-address tests) compares dotted IPv4 texts.
QString Dotted(const QHostAddress& address)
{
    if (address.isNull())
        return {};
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

bool Sendable(const QString& text)
{
    for (const QChar ch : text) {
        if (!LineCodec::InCharacterSet(ch.unicode()))
            return false;
    }
    return true;
}

} // namespace

PlixSocket::PlixSocket(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    Wire();
}

PlixSocket::PlixSocket(qintptr descriptor, QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this))
{
    Wire();
    m_socket->setSocketDescriptor(descriptor);
    Adopted();
}

PlixSocket::PlixSocket(QTcpSocket* accepted, QObject* parent) : QObject(parent), m_socket(accepted)
{
    m_socket->setParent(this);
    Wire();
    Adopted();
}

PlixSocket::~PlixSocket()
{
    // The socket goes with this object; its last state change must not reach us half-destroyed.
    m_socket->disconnect(this);
}

void PlixSocket::Wire()
{
    m_socket->setReadBufferSize(LineSplitter::ReadAhead);
    m_codec.SetStartSource(StartDigit);
    connect(m_socket, &QTcpSocket::connected, this, &PlixSocket::ConnectedNow);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_connectPending) {
            QPointer<PlixSocket> alive(this);
            Event_Connected();
            if (!alive)
                return;
        }
        Event_DataAvailable();
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { Event_SendComplete(); });
    connect(m_socket, &QTcpSocket::stateChanged, this, &PlixSocket::StateChanged);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { m_lastError = ErrorCode(error, !m_reached); });
}

void PlixSocket::Adopted()
{
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_active = true;
        m_reached = true;
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_address = Dotted(m_socket->peerAddress());
        m_port = m_socket->localPort();
    }
    // The owner connects to our signals after construction: report the connection from the loop.
    m_connectPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_connectPending)
                return;
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                m_connectPending = false;
                return;
            }
            QPointer<PlixSocket> alive(this);
            Event_Connected();
            if (!alive)
                return;
            // What the listener read of it before handing it over comes before the socket's.
            m_splitter.Append(std::exchange(m_early, QByteArray()));
            if (m_socket->bytesAvailable() > 0 || m_splitter.Waiting() > 0)
                Event_DataAvailable();
        },
        Qt::QueuedConnection);
}

bool PlixSocket::PeerGone() const
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return true;
    const qintptr fd = m_socket->socketDescriptor();
    if (fd < 0)
        return true;
    char byte = 0;
    const ssize_t n = ::recv(int(fd), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void PlixSocket::Prefill(const QByteArray& bytes)
{
    m_early = bytes;
}

QString PlixSocket::DottedAddress(const QHostAddress& address)
{
    return Dotted(address);
}

void PlixSocket::ConnectedNow()
{
    m_reached = true;
    // Replies often leave in two writes; without this the second waits on Nagle and delayed ACK.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Event_Connected();
}

void PlixSocket::StateChanged(QAbstractSocket::SocketState state)
{
    if (state != QAbstractSocket::UnconnectedState) {
        m_active = true;
        return;
    }
    if (!m_active)
        return;
    m_active = false;
    if (m_quiet)
        return;
    const uint32_t closes = m_closes;
    QMetaObject::invokeMethod(
        this,
        [this, closes] {
            if (closes == m_closes)
                Event_Error();
        },
        Qt::QueuedConnection);
}

void PlixSocket::Connect()
{
    Connect({});
}

void PlixSocket::Connect(const std::function<void(quint16)>& named)
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        Close();
    m_connectPending = false;
    m_lastError = 0;
    m_reached = false;
    if (m_port <= 0 || m_port > 65535) {
        m_lastError = 107;
        QMetaObject::invokeMethod(this, [this] { Event_Error(); }, Qt::QueuedConnection);
        return;
    }
    // The port is the system's choice, made before the connect so the far end can know it first.
    if (named && m_socket->bind(QHostAddress(m_address), 0))
        named(m_socket->localPort());
    m_socket->connectToHost(m_address, quint16(m_port));
}

void PlixSocket::Close()
{
    ++m_closes;
    m_connectPending = false;
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    m_quiet = true;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
    m_socket->abort();
    m_quiet = false;
    m_active = false;
}

void PlixSocket::Disconnect()
{
    m_connectPending = false;
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    m_lastError = 102;
    // What the kernel takes now still reaches the peer; a peer that reads nothing cannot hold
    // the connection open.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
    m_socket->abort();
}

void PlixSocket::Send(const QString& text)
{
    QByteArray out;
    for (const QString& segment : text.split(u'\r')) {
        const QByteArray line = m_codec.Roll(segment);
        if (line.isEmpty()) {
            Platform::Get().Beep();
            continue;
        }
        out.append(line);
        out.append('\r');
    }
    WriteBytes(out);
}

void PlixSocket::SendKill(const QString& text)
{
    QByteArray out;
    if (text.startsWith(QLatin1String("Err:"))) {
        // In the clear, so it must hold no line end of its own.
        if (Sendable(text))
            out = text.toLatin1() + '\r';
    } else {
        const QByteArray line = m_codec.Roll(text);
        if (!line.isEmpty())
            out = line + '\r';
    }
    if (out.isEmpty())
        Platform::Get().Beep();
    else
        WriteBytes(out);
    m_kill = true;
    // Nothing in flight means no send-complete event will come to close the connection.
    if (BytesLeftToSend() == 0)
        QMetaObject::invokeMethod(this, [this] { Event_SendComplete(); }, Qt::QueuedConnection);
}

void PlixSocket::Rest(qint64 ms)
{
    if (m_resting || ms <= 0)
        return;
    m_resting = true;
    QTimer::singleShot(std::chrono::milliseconds(ms), this, [this, rest = m_rests] {
        if (rest != m_rests)
            return;
        m_resting = false;
        Event_DataAvailable();
    });
}

bool PlixSocket::IsConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

QString PlixSocket::RemoteAddress() const
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return {};
    return Dotted(m_socket->peerAddress());
}

QString PlixSocket::LocalAddress() const
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return {};
    return Dotted(m_socket->localAddress());
}

qint64 PlixSocket::BytesAvailable() const
{
    return m_splitter.Held() + m_socket->bytesAvailable();
}

qint64 PlixSocket::BytesLeftToSend() const
{
    return m_socket->bytesToWrite();
}

void PlixSocket::SeedLink(const QString& stamp)
{
    m_codec.Seed(SeedStamp::Value(stamp));
}

int PlixSocket::ErrorCode(QAbstractSocket::SocketError error, bool connecting)
{
    if (connecting && error == QAbstractSocket::NetworkError)
        return 103;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return 102;
    // Nobody listening and nobody answering are both no host to be found: only a host that
    // answered can have dropped us.
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
        return 103;
    case QAbstractSocket::AddressInUseError:
        return 105;
    case QAbstractSocket::UnsupportedSocketOperationError:
    case QAbstractSocket::OperationError:
        return 106;
    case QAbstractSocket::SocketResourceError:
        return 108;
    default:
        return 200 + int(error);
    }
}

void PlixSocket::Event_Connected()
{
    m_connectPending = false;
    m_busy = false;
    m_kill = false;
    m_resting = false;
    ++m_rests;
    m_codec.Reset();
    m_splitter.Clear();
    Q_EMIT ZNKConnected();
}

void PlixSocket::Event_DataAvailable()
{
    if (m_busy || m_resting)
        return;
    m_busy = true;
    QPointer<PlixSocket> alive(this);
    const LineSplitter::Outcome outcome = m_splitter.Run(m_codec, *this, LineSplitter::LinesPerPass);
    if (!alive)
        return;
    if (outcome == LineSplitter::Outcome::Stopped) {
        // A rest ends with a pass of its own; any other stop keeps the connection deaf.
        if (m_resting)
            m_busy = false;
        return;
    }
    if (outcome == LineSplitter::Outcome::More && !m_morePending) {
        // The rest on the next pass, after what else is waiting; nothing is queued once all are read.
        m_morePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_morePending = false;
                Event_DataAvailable();
            },
            Qt::QueuedConnection);
    }
    // After a stray line the connection is closed and stays deaf until it is made again.
    if (outcome != LineSplitter::Outcome::Stray)
        m_busy = false;
}

void PlixSocket::Event_Error()
{
    Q_EMIT Disconnected();
}

void PlixSocket::Event_SendComplete()
{
    if (m_kill && BytesLeftToSend() == 0)
        Disconnect();
}

void PlixSocket::WriteBytes(const QByteArray& bytes)
{
    // Straight to the kernel while nothing of ours waits before them: a short write through the
    // socket leaves it a buffer of 32 KB for as long as the connection lasts. Only what the
    // kernel has no room for waits in the socket.
    qsizetype sent = 0;
    if (!bytes.isEmpty() && m_socket->bytesToWrite() == 0 && IsConnected()) {
        const ssize_t n = ::send(int(m_socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        sent = n > 0 ? qsizetype(n) : 0;
    }
    if (sent < bytes.size())
        UnsentBound::WriteNow(*m_socket, sent == 0 ? bytes : bytes.sliced(sent));
}

bool PlixSocket::TakesLines()
{
    return IsConnected() && !m_kill;
}

QByteArray PlixSocket::More()
{
    // All of it at once, so the socket hands over its read buffer (16 KB) instead of copying
    // out of it and keeping it: a connection that has gone quiet keeps none.
    return m_socket->bytesAvailable() > 0 ? m_socket->read(m_socket->bytesAvailable()) : QByteArray();
}

bool PlixSocket::Flood()
{
    QPointer<PlixSocket> alive(this);
    Q_EMIT ErrFlood();
    if (!alive)
        return false;
    Disconnect();
    return true;
}

bool PlixSocket::Letter(const QString& letter)
{
    QPointer<PlixSocket> alive(this);
    Q_EMIT HashReceived(letter);
    return !alive.isNull();
}

bool PlixSocket::Err(const QString& text)
{
    QPointer<PlixSocket> alive(this);
    Q_EMIT ErrReceived(text);
    return !alive.isNull();
}

bool PlixSocket::Cmd(const QString& cmd, const QString& data)
{
    QPointer<PlixSocket> alive(this);
    Q_EMIT CmdReceived(cmd, data);
    return !alive.isNull() && !m_resting;
}

void PlixSocket::Stray()
{
    Disconnect();
}
