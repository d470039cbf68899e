#pragma once

#include <QHash>
#include <QStringList>
#include <array>

#include "protocol/LineAllowance.h"

// Connects charged to the blocks a peer's address counts toward (AddressKey::Blocks, narrowest
// first). Each block has an allowance of connects that fills again with time: far more than a
// player who loses the link and joins again at once a few times in a row needs, far less than a
// crowd churning connections makes. A block that keeps connecting past it stays refused for as
// long as it does, up to one more allowance of debt, and nobody's place is touched meanwhile.
class ConnectCharge
{
public:
    struct Terms
    {
        int burst = 0;       // connects at once; 0: no limit
        int refillMs = 0;    // then one connect every so many ms
    };
    // The terms of the narrowest block, the next wider, and every wider one after.
    using Levels = std::array<Terms, 3>;

    explicit ConnectCharge(Levels levels) : m_levels(levels) {}

    // One connect from `blocks` at `nowMs` (a monotonic clock in ms): true, charged to every
    // block, while each has a connect left; false otherwise, the widest block without one charged
    // anyway (the narrower ones untouched, so a refused crowd of fresh addresses is not filed).
    bool Take(const QStringList& blocks, qint64 nowMs);

    // What a connect ended in that may earn it back.
    enum class Outcome {
        Unanswered, // it went, or was closed, without a seat or an answer: nothing is given back
        Seated,     // it identified and sat down
        Answered    // the host told it why it cannot join now (a full table, a name taken)
    };
    // A connect that turned out to be a player's: given back to every block it was charged to,
    // so an honest retry costs nothing. What is given back is itself an allowance: a block gets
    // back a whole allowance of seats at once, then one a refill; half as many answers, at half
    // the rate, since an answer costs the host as much as any connect. A crowd retrying a taken
    // name is then answered little more often than its connects alone would allow.
    void Refund(const QStringList& blocks, qint64 nowMs, Outcome outcome);

    // Blocks whose allowance (of connects or of refunds) is not whole, and so are kept.
    int Kept() const { return int(m_allowances.size() + m_refunds.size()); }

    // New terms, every allowance whole again; the same terms again change nothing.
    void SetLevels(Levels levels);

private:
    const Terms& TermsOf(qsizetype level) const;
    LineAllowance::Terms AllowanceTerms(const Terms& t) const;
    void Sweep(qint64 nowMs);

    Levels m_levels;
    QHash<QString, LineAllowance> m_allowances;
    QHash<QString, LineAllowance> m_refunds;
    qsizetype m_sweepAbove = 4096;
};
