#pragma once

#include <QHash>
#include <QString>

#include "protocol/LineAllowance.h"

// What the lobby's chat may cost it, in lines delivered (a line to every reader counts one for
// each), shared fairly among the addresses that chat: each gets an equal part of the rate, so a
// crowd on many addresses cannot use up what a quiet one needs. Past its part an address's
// lines are left out for everyone; its links are not slowed, so their game lines go on. An
// address is counted as the widest block it counts toward (AddressKey::Blocks): an IPv4 address
// itself, an IPv6 one by its /48, so that a site's allocation, which has thousands of /64s to chat
// from, is one.
class ChatShares
{
public:
    ChatShares() = default;
    // `terms`: the lobby's whole budget; `least`: the burst every address keeps at the least,
    // enough for one line to everyone.
    ChatShares(LineAllowance::Terms terms, qint64 least) : m_terms(terms), m_least(least) {}

    // Whether a line of `cost` from `from` at `nowMs` may go; if so it is charged.
    bool Take(const QString& from, qint64 cost, qint64 nowMs);
    // Addresses that have used some of their part and not yet got it back.
    int Active() const { return int(m_shares.size()); }

private:
    struct Share
    {
        double left = 0;
        qint64 last = 0;
    };

    LineAllowance::Terms m_terms;
    qint64 m_least = 0;
    QHash<QString, Share> m_shares;   // whole ones are dropped: as good as new
};
