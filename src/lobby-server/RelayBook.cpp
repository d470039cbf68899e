/*
 * Keeps one host's relays in a hash keyed by player name. Each entry is open, or closing while it
 * waits for the host's Disconnect. Close is the only step that makes an open relay closing: it
 * counts one more Disconnect owed and sets a deadline. Disconnect pays those words back, HostLine
 * forgets them, and Expire ends closing relays once their deadline passes. A request made while a
 * relay is closing sets waiting, and whichever of Disconnect or Expire ends that relay reopens it
 * and reports the request as passed. NextDeadline gives the caller the earliest deadline to watch.
 */
#include "RelayBook.h"

#include <algorithm>

RelayBook::Asked RelayBook::Request(const QString& player)
{
    // With no entry there is no relay, so a default Relay is stored; it starts open, with nothing
    // owed and no request waiting.
    const auto relay = m_relays.find(player);
    if (relay == m_relays.end()) {
        m_relays.insert(player, Relay{});
        return Asked::Passed;
    }
    if (relay->open)
        return Asked::Dropped;
    // A second request while the relay is closing only sets the same flag again, so at most one
    // request waits.
    relay->waiting = true;
    return Asked::Waits;
}

bool RelayBook::Leave(const QString& player, qint64 deadline)
{
    const auto relay = m_relays.find(player);
    if (relay == m_relays.end())
        return false;
    // Clearing waiting first means a withdrawn request is never passed. When the relay is already
    // closing, Close returns false and this flag is the only change.
    relay->waiting = false;
    return Close(*relay, deadline);
}

bool RelayBook::Cut(const QString& player, qint64 deadline)
{
    const auto relay = m_relays.find(player);
    // Unlike Leave, waiting is left alone, so a request that waited is still passed when the
    // closing relay ends.
    return relay != m_relays.end() && Close(*relay, deadline);
}

bool RelayBook::Close(Relay& relay, qint64 deadline)
{
    if (!relay.open)
        return false;
    relay.open = false;
    // Each end the host is told of adds one word owed. For example, a relay that is closed,
    // reopened by Expire and closed again owes 2.
    ++relay.owed;
    relay.deadline = deadline;
    return true;
}

RelayBook::HostWord RelayBook::Disconnect(const QString& player, bool* passed)
{
    if (passed)
        *passed = false;
    const auto relay = m_relays.find(player);
    if (relay == m_relays.end())
        return HostWord::Stray;
    // With nothing owed, this Disconnect is the host ending the relay itself, and the entry goes.
    if (relay->owed == 0) {
        m_relays.erase(relay);
        return HostWord::Ended;
    }
    // Words still owed after this one, or a relay that Expire has already reopened: the word
    // belongs to an earlier end. For example, owed 2 becomes 1 and the relay stays closing.
    if (--relay->owed > 0 || relay->open)
        return HostWord::Answered;
    // The last word owed: the closing relay is over.
    if (relay->waiting) {
        *relay = Relay{};
        if (passed)
            *passed = true;
    } else {
        m_relays.erase(relay);
    }
    return HostWord::Answered;
}

bool RelayBook::HostLine(const QString& player)
{
    const auto relay = m_relays.find(player);
    if (relay == m_relays.end() || !relay->open)
        return false;
    // The host's lines come in order: once it speaks of this relay, no word of one before is
    // still to come (a host that never answers has none to give).
    relay->owed = 0;
    return true;
}

bool RelayBook::PlayerLine(const QString& player) const
{
    return Open(player);
}

QStringList RelayBook::Expire(qint64 now)
{
    QStringList passed;
    for (auto relay = m_relays.begin(); relay != m_relays.end();) {
        // A deadline equal to now counts as passed.
        if (relay->open || relay->deadline > now) {
            ++relay;
            continue;
        }
        if (!relay->waiting) {
            relay = m_relays.erase(relay);
            continue;
        }
        // The words still owed, if they come, are of the relays before.
        passed << relay.key();
        // Any words still owed stay counted, so a late Disconnect is taken as Answered and does
        // not end the new relay.
        relay->open = true;
        relay->waiting = false;
        ++relay;
    }
    return passed;
}

std::optional<qint64> RelayBook::NextDeadline() const
{
    std::optional<qint64> next;
    for (const Relay& relay : m_relays) {
        if (!relay.open)
            next = next ? std::min(*next, relay.deadline) : relay.deadline;
    }
    return next;
}

bool RelayBook::Open(const QString& player) const
{
    const auto relay = m_relays.constFind(player);
    return relay != m_relays.cend() && relay->open;
}

bool RelayBook::Closing(const QString& player) const
{
    const auto relay = m_relays.constFind(player);
    return relay != m_relays.cend() && !relay->open;
}
