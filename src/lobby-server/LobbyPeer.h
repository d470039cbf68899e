#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "protocol/LineAllowance.h"
#include "protocol/LineCodec.h"
#include "protocol/LineSplitter.h"

class QTcpSocket;
class QTimer;

// One client of the stand-in lobby: its connection with the same framing and scrambling as
// every link of the game, and what the lobby knows of it.
class LobbyPeer : public QObject, private LineSplitter::Receiver
{
    Q_OBJECT
public:
    LobbyPeer(QTcpSocket* socket, QObject* parent);
    ~LobbyPeer() override;

    // One or more lines joined by carriage returns, scrambled, in one write sent at once. A
    // client that leaves more than UnsentBound::MaxUnsent of them unread is dropped.
    void Send(const QString& text);
    // A clear "Err:" line, then the connection closes.
    void Refuse(const QString& code);
    void Drop();
    void Seed(uint32_t value) { m_codec.Seed(value); }

    // The peer's address as it connected.
    QString Address() const { return m_address; }
    QString Letter() const { return m_codec.HashType; }
    bool Closing() const { return m_closing; }
    // Received and not yet handled: at most LineSplitter::MaxHeld, whatever the client sends.
    qint64 Held() const;

    // A line that may be left out (lobby chat, a page): not sent while more than `above` bytes
    // wait for this client, so a reader that falls behind is not buried. It is told how many
    // it missed once it has caught up.
    void SendShed(const QString& line, qint64 above);
    // A line left out for this client whatever it waits: it is told with the next that is not.
    void Miss() { ++m_missed; }
    // Lines left out since the last notice.
    int Missed() const { return m_missed; }

    // Lines wait unsent to this client well past what a reader keeps (a quarter of the bound at
    // which it is dropped).
    bool Congested() const;
    // Takes none of this client's lines until `to` has taken most of what waits for it, so a
    // relayed sender faster than its reader is slowed by its own window instead of the reader's
    // link overflowing. Released at once when `to` goes; after `limitMs` HoldExpired is
    // reported and the hold is released, so nobody waits on a slow reader for long.
    void HoldFor(LobbyPeer* to, int limitMs);
    bool OnHold() const { return m_onHold; }
    // A client that has lines waiting and takes nothing for this long does not read, and is
    // dropped.
    void SetStallLimit(int ms);
    // Takes none of this client's lines for `ms`: it has used up its allowance.
    void Rest(qint64 ms);

    // What this client's lines may make others read: lobby lines in lines, relayed game lines
    // in bytes, each way (LobbyServer sets the terms and keeps them for the address when the
    // client goes, so that a reconnect does not start afresh).
    struct Allowances
    {
        LineAllowance talk;    // lobby lines
        LineAllowance relay;   // a player's lines to its host
        LineAllowance serve;   // a host's lines to its relayed players
    } Allow;

    // The players whose relay with this client, as their host, is open: how many of their
    // connection requests it has not yet ended. A player's own Disconnect leaves the count to the
    // host's answer, so a quick reconnect is not cut off by the end of the one before.
    QHash<LobbyPeer*, int> Relayed;

    // Set by the lobby once the login is accepted.
    QString Name;
    bool LoggedIn = false;
    // The lobby chat as the client last reported it.
    enum ChatState { ChatUnknown, ChatOff, ChatOn, ChatHidden };
    ChatState Chat = ChatUnknown;

    // The game this client hosts, once it announced it.
    struct Hosting
    {
        bool listed = false;
        QString listedName;   // "#" password, "*" partnership, then the login name
        QString port;         // with its relay mark
        int players = 0;
        int round = 0;
        int options[5] = {0, 0, 0, 0, 0};
        int seats = 0;
        int black = 0, red = 0, wild = 0;
        QStringList seated;   // names after the host, as its status gave them
    } Host;

Q_SIGNALS:
    void Line(LobbyPeer* peer, const QString& cmd, const QString& data);
    void Gone(LobbyPeer* peer);
    // A hold for `to` lasted its limit.
    void HoldExpired(LobbyPeer* peer, LobbyPeer* to);

private:
    void Read();
    void Lost();
    // Past its allowance (Rest): the rest's timer runs.
    bool Resting() const;
    // The notice of the lines left out, if any were.
    void SendMissed();

    bool TakesLines() override;
    QByteArray More() override;
    bool Flood() override;
    bool Letter(const QString&) override { return true; }
    bool Err(const QString& text) override;
    bool Cmd(const QString& cmd, const QString& data) override;
    void Stray() override;

    QTcpSocket* m_socket;
    QString m_address;
    LineCodec m_codec;
    LineSplitter m_splitter;
    bool m_closing = false;
    bool m_gone = false;
    bool m_morePending = false;   // a pass for lines left at the line bound is queued
    bool m_onHold = false;        // waiting for a congested addressee (HoldFor)
    QObject* m_holdWatch = nullptr;   // the current hold's connections and its limit
    int m_missed = 0;                 // lines left out (SendShed) not yet told of
    QTimer* m_stall = nullptr;        // runs while lines wait for a client that takes none
    QTimer* m_rest = nullptr;         // runs while it rests (Rest)
};
