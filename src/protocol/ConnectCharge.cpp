#include "protocol/ConnectCharge.h"

#include <algorithm>

void ConnectCharge::SetLevels(Levels levels)
{
    const auto same = [](const Terms& a, const Terms& b) { return a.burst == b.burst && a.refillMs == b.refillMs; };
    if (std::equal(levels.cbegin(), levels.cend(), m_levels.cbegin(), same))
        return;
    m_levels = levels;
    m_allowances.clear();
    m_refunds.clear();
}

const ConnectCharge::Terms& ConnectCharge::TermsOf(qsizetype level) const
{
    return m_levels[size_t(std::min<qsizetype>(level, qsizetype(m_levels.size()) - 1))];
}

// An allowance counted in ms of waiting: a connect costs refillMs, and a second refills 1000.
LineAllowance::Terms ConnectCharge::AllowanceTerms(const Terms& t) const
{
    return {qint64(t.burst) * t.refillMs, 1000};
}

bool ConnectCharge::Take(const QStringList& blocks, qint64 nowMs)
{
    // Widest first: a spent site is refused before any of its addresses is looked at.
    for (qsizetype level = blocks.size() - 1; level >= 0; --level) {
        const Terms& t = TermsOf(level);
        if (t.burst <= 0)
            continue;
        auto it = m_allowances.find(blocks[level]);
        if (it == m_allowances.end() || it->Left(nowMs) >= double(t.refillMs))
            continue;
        // Refused. The debt stops at one allowance, so a block that stops comes back in time.
        if (it->Left(nowMs) > -double(t.burst) * t.refillMs)
            it->Charge(t.refillMs, nowMs);
        return false;
    }
    for (qsizetype level = 0; level < blocks.size(); ++level) {
        const Terms& t = TermsOf(level);
        if (t.burst <= 0)
            continue;
        auto it = m_allowances.find(blocks[level]);
        if (it == m_allowances.end())
            it = m_allowances.insert(blocks[level], LineAllowance(AllowanceTerms(t)));
        it->Charge(t.refillMs, nowMs);
    }
    if (m_allowances.size() + m_refunds.size() > m_sweepAbove)
        Sweep(nowMs);
    return true;
}

void ConnectCharge::Refund(const QStringList& blocks, qint64 nowMs, Outcome outcome)
{
    if (outcome == Outcome::Unanswered)
        return;
    for (qsizetype level = 0; level < blocks.size(); ++level) {
        const Terms& t = TermsOf(level);
        const auto it = m_allowances.find(blocks[level]);
        if (t.burst <= 0 || it == m_allowances.end())
            continue;
        const qint64 cost = outcome == Outcome::Seated ? t.refillMs : 2 * qint64(t.refillMs);
        auto refunds = m_refunds.find(blocks[level]);
        if (refunds == m_refunds.end())
            refunds = m_refunds.insert(blocks[level], LineAllowance(AllowanceTerms(t)));
        if (refunds->Left(nowMs) < double(cost))
            continue;
        refunds->Charge(cost, nowMs);
        it->Give(t.refillMs, nowMs);
    }
}

void ConnectCharge::Sweep(qint64 nowMs)
{
    // A whole allowance is as good as none: forgetting it changes nothing.
    for (QHash<QString, LineAllowance>* kept : {&m_allowances, &m_refunds}) {
        for (auto it = kept->begin(); it != kept->end();) {
            if (it->Full(nowMs))
                it = kept->erase(it);
            else
                ++it;
        }
    }
    m_sweepAbove = std::max<qsizetype>(4096, 2 * (m_allowances.size() + m_refunds.size()));
}
