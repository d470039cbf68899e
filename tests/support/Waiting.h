#pragma once

#include <QTest>

namespace testsupport {

// A ceiling for what should happen promptly; no test measures time.
constexpr int kWait = 5000;

template <class Pred> bool WaitUntil(Pred pred, int ms = kWait)
{
    return QTest::qWaitFor(pred, ms);
}

} // namespace testsupport
