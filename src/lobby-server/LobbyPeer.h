#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "protocol/LineAllowance.h"
#include "protocol/LineCodec.h"
#include "protocol/LineSplitter.h"
#include "RelayBook.h"

class QTcpSocket;
class QTimer;

// One client of the stand-in lobby: its connection with the same framing and scrambling as
// every link of the game, and what the lobby knows of it.
class LobbyPeer : public QObject, private LineSplitter::Receiver
{
    Q_OBJECT
public:
    // What a link's socket may hold received and not yet taken. A lobby line is short, so far
    // less than a game connection's, yet above the longest relayed game line (about 2.5 KB
    // scrambled). A line longer than one read still assembles in the splitter, up to the flood
    // bound.
    static constexpr qint64 ReadAhead = 4 * 1024;
    // The most a link holds received: the socket's share, one read, and the partial line before
    // it (a longer one is a flood unless its end came with it).
    static constexpr qint64 MaxHeld = 2 * ReadAhead + LineSplitter::FloodLimit;
    // Notices of lines left out go no more often than this (ms); the count carries over.
    static constexpr int MissedEvery = 5000;
    // A relayed reader with more than this unsent is congested, and its senders wait until it
    // is down to RelayResumeAt: a dozen of the longest relayed lines (about 2.5 KB), so an
    // honest table never waits, and little for a reader that never takes anything.
    static constexpr qint64 RelayCongestedAbove = 32 * 1024;
    static constexpr qint64 RelayResumeAt = 16 * 1024;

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
    // Received and not yet handled: at most MaxHeld, whatever the client sends.
    qint64 Held() const;
    // The lobby's lines that wait for this client, beyond what the kernel took.
    qint64 Unsent() const;
    // More than `above` waits for this client.
    bool Behind(qint64 above) const { return Unsent() > above; }

    // A line that may be left out (lobby chat, a page): not sent while more than `above` bytes
    // wait for this client, so a reader that falls behind is not buried. It is told how many
    // it missed once it has caught up.
    void SendShed(const QString& line, qint64 above);
    // A line left out for this client whatever it waits: it is told with the next that is not.
    void Miss() { ++m_missed; }
    // An answer to this client's own line. While more than `above` waits for the client it is
    // held back, one of each and at most MaxDeferred of them in MaxDeferredBytes (the oldest going
    // first), and sent once the client has taken everything: a reader behind gets it late, and
    // one that asks and never reads holds no more than a handful, however long its answers.
    void Answer(const QString& line, qint64 above);
    static constexpr int MaxDeferred = 64;
    static constexpr qint64 MaxDeferredBytes = 4 * 1024;
    // The answers held back, in characters.
    qint64 Deferred() const { return m_deferredSize; }
    // Lines left out since the last notice.
    int Missed() const { return m_missed; }

    // While set, list changes are not sent to this client: it had fallen behind. What it may
    // hold in its lists once it has taken what waits: the players and the listed hosts as they
    // stood when it fell behind. CaughtUp is reported once it has taken everything.
    struct Known
    {
        QSet<QString> players;
        QSet<QString> hosts;
    };
    std::optional<Known> Stale;

    // Relayed lines wait unsent to this client past RelayCongestedAbove.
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
    // Takes none of this client's lines for `ms`, MinRest at least: it has used up its allowance.
    void Rest(qint64 ms);
    // A link just past its allowance owes a line's worth or less: rested only for that, it would
    // wake the lobby for every line or two, and every wake-up looks at every socket. After a rest
    // of this long it takes what the allowance has gained meanwhile in one pass (ms).
    static constexpr qint64 MinRest = 20;

    // What this client's lines may make others read: lobby lines in lines, relayed game lines
    // in bytes, each way (LobbyServer sets the terms and keeps them for the address when the
    // client goes, so that a reconnect does not start afresh).
    struct Allowances
    {
        LineAllowance talk;    // lobby lines
        LineAllowance relay;   // a player's lines to its host
        LineAllowance serve;   // a host's lines to its relayed players
    } Allow;

    // This client's relays as a host.
    RelayBook Relays;
    // RelaysDue is reported once `ms` have passed, for the next deadline of Relays; the last call
    // counts, and a negative `ms` stops it.
    void RelaysDueIn(qint64 ms);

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
    // A client with Stale lists has taken everything it was sent.
    void CaughtUp(LobbyPeer* peer);
    // A deadline of this host's relays has come (RelaysDueIn).
    void RelaysDue(LobbyPeer* peer);

private:
    void Read();
    void Lost();
    // Past its allowance (Rest): the rest's timer runs.
    bool Resting() const;
    // The notice of the lines left out, if any were, once the last is old enough.
    void SendMissed();
    // The answers held back (Answer), if any.
    void SendDeferred();
    // The rest of a client that has gone is not waited out: a resting link does not read, so
    // the close would be seen only once its lines have been taken at its allowance.
    void EndRest();
    // The client has closed its side (or the connection was reset) while its lines wait.
    bool PeerClosed() const;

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
    QStringList m_deferred;           // answers held back (Answer), oldest first
    qint64 m_deferredSize = 0;        // their characters
    QElapsedTimer m_lastNotice;       // since the last notice of lines left out
    QTimer* m_notice = nullptr;       // runs while a notice waits for MissedEvery
    QTimer* m_stall = nullptr;        // runs while lines wait for a client that takes none
    QTimer* m_rest = nullptr;         // runs while it rests (Rest)
    QTimer* m_relaysDue = nullptr;    // runs while a relay of this host's closes (RelaysDueIn)
};
