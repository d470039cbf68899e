#include <gtest/gtest.h>

#include "protocol/LineAllowance.h"

namespace {

// Each step charges `cost` at `at` ms and expects the rest it is told to take.
TEST(LineAllowance, ABurstThenASteadyRate)
{
    const struct Step
    {
        qint64 at, cost, rest;
    } steps[] = {
        {0, 600, 0},      // within the burst of 1000
        {0, 400, 0},      // the burst used up exactly
        {0, 1, 10},       // one over at 100 a second: 10 ms to pay it off
        {10, 100, 1000},  // paid off at 10 ms, then 100 more: a second's rate
        {3000, 199, 0},   // 2.99 s later: 299 paid back, 199 left
        {3000, 100, 1000},
        {60000, 50, 0},   // refilled, but never past the burst
        {60000, 950, 0},
        {60000, 1, 10},
        {50000, 0, 10},   // a clock that steps back adds nothing
    };
    LineAllowance allowance({1000, 100});
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "at " << s.at << " cost " << s.cost);
        EXPECT_EQ(allowance.Charge(s.cost, s.at), s.rest);
    }
}

TEST(LineAllowance, NoTermsNoLimit)
{
    LineAllowance none;
    EXPECT_EQ(none.Charge(1 << 30, 0), 0);
    EXPECT_EQ(none.Charge(1 << 30, 0), 0);
}

} // namespace
