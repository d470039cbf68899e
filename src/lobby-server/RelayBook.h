#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// One host's relays with the players who asked it, by the player's name (PlayerName::Key), and
// what each event does to them, whichever path it comes by and whoever is online.
//
// A relay is open from the player's request until either end says Disconnect. One the player
// ended (its leave, or its going) or the lobby ended is closing until the host's Disconnect for
// it comes back (the host answers every end it is told of): what the host says before that is of
// the old relay. A request meanwhile waits for that word. The word can be lost (a host that never
// answers, or one that had nothing left to close), so a closing relay also ends at a deadline; a
// request that waited is passed then, and a word of the host's still to come is taken for the
// old relay's until the host says anything else.
class RelayBook
{
public:
    enum class Asked {
        Passed,    // the relay opens: the request goes to the host
        Waits,     // held until the closing relay ends
        Dropped,   // one is open already
    };
    enum class HostWord {
        Ended,       // an open relay ends: the player is told
        Answered,    // a word owed for a relay the player or the lobby ended
        Stray,       // no relay of the player's waited for it
    };

    // The player asks the host.
    Asked Request(const QString& player);
    // The player leaves or goes: true when an open relay closes now, and the host is to be told;
    // it waits for the host's word until `deadline`. A request that waited is withdrawn: only
    // the player takes back what the player asked.
    bool Leave(const QString& player, qint64 deadline);
    // The lobby ends the relay (a hold ran out): true when an open relay closes now, as for
    // Leave. One already closing is left as it is, its waiting request with it.
    bool Cut(const QString& player, qint64 deadline);
    // The host's Disconnect for the player. After Answered, `passed` tells whether a request that
    // waited opens the next relay now and is to go to the host.
    HostWord Disconnect(const QString& player, bool* passed = nullptr);
    // Any other line of the host's for the player: true when an open relay carries it.
    bool HostLine(const QString& player);
    // Any other line of the player's for the host: true when an open relay carries it.
    bool PlayerLine(const QString& player) const;
    // Closing relays whose deadline is `now` or past end. Returns the players whose request
    // waited: their relays open now, and the requests are to go to the host.
    QStringList Expire(qint64 now);
    // When the next closing relay's deadline falls, if any does.
    std::optional<qint64> NextDeadline() const;
    // A relay left without a word: its player cannot be reached.
    void Forget(const QString& player) { m_relays.remove(player); }
    // The host withdrew or went: it answers none of them.
    void Clear() { m_relays.clear(); }

    bool Open(const QString& player) const;
    bool Closing(const QString& player) const;
    qsizetype Size() const { return m_relays.size(); }

private:
    struct Relay
    {
        bool open = true;
        // Closing: a request waits for its end.
        bool waiting = false;
        // The host's Disconnects still to come for relays before, ahead of anything of this one's:
        // one for each end it was told of, until it says something else.
        int owed = 0;
        qint64 deadline = 0;   // closing
    };
    // Closes an open relay: true when it was open.
    bool Close(Relay& relay, qint64 deadline);
    QHash<QString, Relay> m_relays;
};
