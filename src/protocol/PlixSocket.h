#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "protocol/LineCodec.h"
#include "protocol/LineSplitter.h"

class QTcpSocket;

// The one line connection of every link: the joined player's link to a host, the host's end of
// each player's link, robots, the lobby relay bridge and the lobby link. Lines end in a carriage
// return; everything but clear "Err:" refusals and an older peer's clear "|Usr2|" travels
// scrambled (LineCodec). Accepted lines come up as CmdReceived(6-byte head, rest).
//
// Disconnected is always delivered from the event loop, never from inside the call that closed
// the connection, so no handler is entered again while it still runs.
class PlixSocket : public QObject, private LineSplitter::Receiver
{
    Q_OBJECT
public:
    // An outgoing connection: set Address and Port, then Connect.
    explicit PlixSocket(QObject* parent = nullptr);
    // A connection accepted by a listener, by its descriptor or as a socket (taken over).
    // ZNKConnected follows from the event loop.
    PlixSocket(qintptr descriptor, QObject* parent);
    PlixSocket(QTcpSocket* accepted, QObject* parent);
    ~PlixSocket() override;

    // Bytes of an accepted connection that were read before it was handed over: its first lines,
    // taken before anything the socket holds. Set before the connection is reported.
    void Prefill(const QByteArray& bytes);
    // An address as the program compares them: an IPv4 one mapped into IPv6 as dotted IPv4.
    static QString DottedAddress(const QHostAddress& address);

    QString Address() const { return m_address; }
    void SetAddress(const QString& address) { m_address = address; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }

    void Connect();
    // The same, with `named` told the local port first: a link of the host's into its own door.
    void Connect(const std::function<void(quint16)>& named);
    // Closes without a Disconnected event; the owner has let go of the connection.
    void Close();
    // Closes; Disconnected follows from the event loop.
    void Disconnect();

    // Text of one or more lines joined by carriage returns; each leaves as its own scrambled line,
    // all of them in one write, on its way before this returns. A line that cannot be scrambled
    // is dropped with a beep.
    void Send(const QString& text);
    // One last line, then the connection closes once it is out: an "Err:" text in the clear,
    // anything else scrambled. Lines received from now on are dropped.
    void SendKill(const QString& text);

    // Takes no more lines for `ms`: what the peer sends meanwhile waits in its own socket, where
    // the kernel's window slows it down. For a peer past its allowance.
    void Rest(qint64 ms);
    bool Resting() const { return m_resting; }

    bool IsConnected() const;
    // The peer has closed or reset the connection, whether or not its loss has been reported yet.
    bool PeerGone() const;
    QString RemoteAddress() const;   // dotted IPv4 for an IPv4 peer; empty when not connected
    QString LocalAddress() const;
    qint64 BytesAvailable() const;   // received, not yet taken as lines (LineSplitter::MaxHeld at most)
    qint64 BytesLeftToSend() const;
    // The last loss as a number of the game's error table: 102 lost or closed, 103 host not
    // found (no such host, refused or never answered), 105 address in use, 106 invalid state,
    // 107 no port, 108 out of memory; otherwise 200 + Qt's code.
    int LastErrorCode() const { return m_lastError; }

    bool Kill() const { return m_kill; }
    bool Busy() const { return m_busy; }
    // The peer's protocol letter; robots and the lobby set "B" before their first line.
    QString HashType() const { return m_codec.HashType; }
    void SetHashType(const QString& letter) { m_codec.HashType = letter; }
    int32_t LastHash() const { return m_codec.LastHash; }
    int32_t NextHash() const { return m_codec.NextHash; }
    // Both key streams made anew from a stamp (its numeric value) or a value.
    void SeedLink(const QString& stamp);
    void SeedLink(uint32_t value) { m_codec.Seed(value); }
    bool Seeded() const { return m_codec.Seeded(); }
    LineCodec& Codec() { return m_codec; }

    QTcpSocket* Socket() const { return m_socket; }

    // connecting: the error ended a connect that never got through, where Qt's general network
    // error means no route to the host.
    static int ErrorCode(QAbstractSocket::SocketError error, bool connecting = false);

Q_SIGNALS:
    void CmdReceived(const QString& cmd, const QString& data);
    void ErrReceived(const QString& text);
    void HashReceived(const QString& letter);
    void Disconnected();
    void ZNKConnected();
    void ErrFlood();

protected:
    // The connection is made: the protocol state starts afresh, then ZNKConnected.
    virtual void Event_Connected();
    virtual void Event_DataAvailable();
    // Every loss of the connection, either end's close included.
    virtual void Event_Error();
    virtual void Event_SendComplete();
    // The one write of a Send or SendKill; it is handed to the kernel before this returns.
    virtual void WriteBytes(const QByteArray& bytes);

private:
    void Wire();
    void Adopted();
    void StateChanged(QAbstractSocket::SocketState state);
    void ConnectedNow();
    void EndNow();

    // LineSplitter::Receiver
    bool TakesLines() override;
    QByteArray More() override;
    bool Flood() override;
    bool Letter(const QString& letter) override;
    bool Err(const QString& text) override;
    bool Cmd(const QString& cmd, const QString& data) override;
    void Stray() override;

    QTcpSocket* m_socket = nullptr;
    LineCodec m_codec;
    LineSplitter m_splitter;
    QString m_address;
    QByteArray m_early;
    int m_port = 0;
    bool m_kill = false;
    bool m_busy = false;
    bool m_morePending = false;      // a pass for lines left at the line bound is queued
    bool m_resting = false;          // no lines taken until the rest is over (Rest)
    uint32_t m_rests = 0;            // bumped by a new connection to cancel a rest still running
    bool m_connectPending = false;   // an accepted connection whose ZNKConnected is still due
    bool m_quiet = false;            // inside Close: the loss is not reported
    bool m_active = false;           // connecting or connected: a drop to unconnected is a loss
    bool m_reached = false;          // the connection got through since the last Connect
    uint32_t m_closes = 0;           // bumped by Close to cancel a loss report still queued
    int m_lastError = 0;
};
