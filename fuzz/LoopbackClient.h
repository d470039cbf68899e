#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>
#include <algorithm>
#include <memory>

#include <sys/socket.h>

#include "FuzzInput.h"
#include "protocol/LineCodec.h"

// Lines repeated at most in one input: past every allowance (a relayed game's half a megabyte, a
// player's quarter megabyte of chat) in lines of a few hundred bytes, yet an input stays short.
constexpr int kRepeatMax = 12000;

// What the links and the server have to do now, the deletions they asked for included.
inline void Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A peer of a server under fuzzing: a connection from a loopback address of its own (a player on
// another machine, for the server) and the scrambling of its lines as a program's link makes them.
class LoopbackClient
{
public:
    explicit LoopbackClient(const QString& source) : m_source(source) {}
    ~LoopbackClient() { Close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // A new connection with a new link, its first line numbered from 0.
    bool Open(quint16 port, const QString& letter = {})
    {
        Close();
        codec = LineCodec();
        codec.SetStartSource([] { return 0; });
        codec.HashType = letter;
        lines.clear();
        closed = false;
        m_pending.clear();
        m_last.clear();
        m_sock = std::make_unique<QTcpSocket>();
        if (!m_sock->bind(QHostAddress(m_source), 0))
            return false;
        m_sock->connectToHost(QHostAddress::LocalHost, port);
        if (!m_sock->waitForConnected(5000))
            return false;
        QObject::connect(m_sock.get(), &QTcpSocket::disconnected, m_sock.get(), [this] { closed = true; });
        Reading(true);
        return true;
    }

    // Ends the connection with a reset, so a long run leaves no connections waiting out their
    // close on this side.
    void Close()
    {
        if (!m_sock)
            return;
        const qintptr fd = m_sock->socketDescriptor();
        if (fd >= 0) {
            const linger hard{1, 0};
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        m_sock->disconnect();
        m_sock->abort();
        m_sock.reset();
    }

    bool IsOpen() const { return m_sock && m_sock->state() == QAbstractSocket::ConnectedState; }

    // A client that reads takes whatever comes; one that does not leaves it with the server.
    void Reading(bool reads)
    {
        if (!m_sock)
            return;
        m_reads = reads;
        QObject::disconnect(m_sock.get(), &QTcpSocket::readyRead, nullptr, nullptr);
        m_sock->setReadBufferSize(reads ? 0 : 1);
        if (reads)
            QObject::connect(m_sock.get(), &QTcpSocket::readyRead, m_sock.get(), [this] { Received(m_sock->readAll()); });
    }
    bool Reads() const { return m_reads; }

    void Send(const QString& text)
    {
        m_last = text;
        const QByteArray line = codec.Roll(text);
        if (!line.isEmpty())
            Write(line + '\r');
    }
    // The last text sent, `times` more times in one write: the volume of a flood from a few
    // bytes of input.
    void Repeat(int times)
    {
        QByteArray lines;
        for (int n = 0; n < times; ++n) {
            const QByteArray line = codec.Roll(m_last);
            if (line.isEmpty())
                return;
            lines += line + '\r';
        }
        Write(lines);
    }
    // A step's last kind in every target: reading switched, or with `repeat` the last line again,
    // 16 times the input's next byte, out of the `left` the input may still repeat.
    void SwitchOrRepeat(bool repeat, FuzzInput& in, int& left)
    {
        if (!repeat) {
            Reading(!m_reads);
            return;
        }
        const int times = std::min(16 * in.Byte(), left);
        left -= times;
        Repeat(times);
    }
    void Write(const QByteArray& bytes)
    {
        if (!IsOpen())
            return;
        m_sock->write(bytes);
        m_sock->flush();
    }

    LineCodec codec;
    // What was received, unscrambled ("Err:" and its text for a clear refusal).
    QStringList lines;
    bool closed = false;

private:
    void Received(const QByteArray& bytes)
    {
        m_pending += bytes;
        qsizetype end;
        while ((end = m_pending.indexOf('\r')) >= 0) {
            const LineCodec::Received r = codec.Receive(QByteArrayView(m_pending).first(end));
            if (r.kind == LineCodec::Received::Cmd)
                lines << r.cmd + r.data;
            else if (r.kind == LineCodec::Received::Err)
                lines << QStringLiteral("Err:") + r.text;
            m_pending.remove(0, end + 1);
        }
    }

    QString m_source;
    std::unique_ptr<QTcpSocket> m_sock;
    QByteArray m_pending;
    QString m_last;
    bool m_reads = true;
};
