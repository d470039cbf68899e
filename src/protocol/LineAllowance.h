#pragma once

#include <QtGlobal>

// What one sender may make others read: a burst, then a steady rate. A line is charged whole
// once it is taken, so the allowance can be overdrawn by that one line; the sender's connection
// then takes nothing more until the debt is paid off, and the rest waits in the sender's own
// socket, where the kernel's window slows it down. Nothing is dropped and nobody else waits.
class LineAllowance
{
public:
    struct Terms
    {
        qint64 burst = 0;       // what may be sent at once; 0: no limit
        qint64 perSecond = 0;   // the steady rate after it
    };

    LineAllowance() = default;
    explicit LineAllowance(Terms terms) : m_terms(terms), m_left(double(terms.burst)) {}

    // Charges `cost` at `nowMs` (a monotonic clock in ms): how long the sender must now rest
    // before its next line, in ms; 0 while the allowance holds.
    qint64 Charge(qint64 cost, qint64 nowMs);

    // Gives `amount` back at `nowMs`, never past a whole allowance.
    void Give(qint64 amount, qint64 nowMs);

    // Whole again at `nowMs`: as good as a fresh one.
    bool Full(qint64 nowMs) const;
    // What is left at `nowMs`; below zero, the debt still to pay off.
    double Left(qint64 nowMs) const;

    // The monotonic clock Charge is meant for.
    static qint64 NowMs();

private:
    Terms m_terms;
    double m_left = 0;
    qint64 m_last = -1;
};
