#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace testsupport {

// A ceiling for what should happen promptly; no test measures time.
constexpr int kWait = 5000;
// A ceiling for a stream of megabytes through the loop, on a machine that may be starved.
constexpr int kStreamWait = 300000;

template <class Pred> bool WaitUntil(Pred pred, int ms = kWait)
{
    return QTest::qWaitFor(pred, ms);
}

// As WaitUntil, but the loop runs without a pause between passes and sleeps only while nothing
// is due, so a reader on this thread keeps up with a sender on another. pred is asked after every
// pass, and every few milliseconds in any case for what no event announces (another thread's
// flag, the deadline itself).
template <class Pred> bool RunUntil(Pred pred, int ms = kWait)
{
    const QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.start(5);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// For a check that something never comes: runs the loop for `ms`, or until `pred` holds; true
// when it never did. A thing that comes is seen however slow the machine, so this never fails
// by chance; one that would come later than `ms` is not looked for. Never a wait for an outcome.
template <class Pred> bool NeverWithin(Pred pred, int ms)
{
    return !QTest::qWaitFor(pred, ms);
}

// Blocks this thread, its event loop held still, until `pred` holds or `ms` pass: for what another
// thread does while this one must not run its loop. pred is asked every millisecond.
template <class Pred> bool HoldUntil(Pred pred, int ms = kWait)
{
    const QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Runs the loop for `ms`: the time a peer that far away takes to answer. Only for making a
// peer's distance real, never for waiting on an outcome.
inline void Away(int ms)
{
    const QDeadlineTimer arrives(ms);
    [[maybe_unused]] const bool arrived = QTest::qWaitFor([&] { return arrives.hasExpired(); }, ms + kWait);
}

} // namespace testsupport
