#include "protocol/LineAllowance.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

qint64 LineAllowance::Charge(qint64 cost, qint64 nowMs)
{
    if (m_terms.burst <= 0)
        return 0;
    if (m_last >= 0 && nowMs > m_last)
        m_left = std::min(double(m_terms.burst), m_left + double(nowMs - m_last) * double(m_terms.perSecond) / 1000.0);
    m_last = std::max(m_last, nowMs);
    m_left -= double(cost);
    if (m_left >= 0)
        return 0;
    return qint64(std::ceil(-m_left * 1000.0 / double(std::max<qint64>(1, m_terms.perSecond))));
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
