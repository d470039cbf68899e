/*
 * A token bucket whose balance refills lazily from the last charge time, capped at the burst;
 * Charge reports the rest needed to repay a debt.
 */
#include "protocol/LineAllowance.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

double LineAllowance::Left(qint64 nowMs) const
{
    // Before any charge, or when the clock has not moved on, no refill is added.
    if (m_last < 0 || nowMs <= m_last)
        return m_left;
    return std::min(double(m_terms.burst), m_left + double(nowMs - m_last) * double(m_terms.perSecond) / 1000.0);
}

bool LineAllowance::Full(qint64 nowMs) const
{
    return m_terms.burst <= 0 || Left(nowMs) >= double(m_terms.burst);
}

qint64 LineAllowance::Charge(qint64 cost, qint64 nowMs)
{
    if (m_terms.burst <= 0)
        return 0;
    m_left = Left(nowMs);
    m_last = std::max(m_last, nowMs);
    m_left -= double(cost);
    if (m_left >= 0)
        return 0;
    // Example: perSecond 5 and left -3 give ceil(3000 / 5) = 600 ms; the max keeps a zero rate
    // from dividing by zero.
    return qint64(std::ceil(-m_left * 1000.0 / double(std::max<qint64>(1, m_terms.perSecond))));
}

void LineAllowance::Give(qint64 amount, qint64 nowMs)
{
    if (m_terms.burst <= 0)
        return;
    m_left = std::min(double(m_terms.burst), Left(nowMs) + double(amount));
    m_last = std::max(m_last, nowMs);
}

qint64 LineAllowance::NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
