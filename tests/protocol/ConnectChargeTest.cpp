#include <gtest/gtest.h>

#include "protocol/AddressKey.h"
#include "protocol/ConnectCharge.h"
#include "protocol/cServer.h"

namespace {

QStringList BlocksOf(const QString& address)
{
    return AddressKey::Blocks(address);
}

// Connects made one after the other at `step` ms from t=0: how many were taken.
int Taken(ConnectCharge& charge, const QStringList& blocks, int connects, qint64 step, qint64 from = 0)
{
    int taken = 0;
    for (int k = 0; k < connects; ++k)
        taken += charge.Take(blocks, from + k * step);
    return taken;
}

TEST(ConnectCharge, APlayerJoiningAgainAtOnceSeveralTimesInARowIsNeverRefused)
{
    ConnectCharge charge(cServer::ConnectTerms);
    const QStringList player = BlocksOf(QStringLiteral("198.51.100.7"));
    // Six joins in a row, each as soon as the last link dropped, then the same a minute later.
    EXPECT_EQ(Taken(charge, player, 6, 1), 6);
    EXPECT_EQ(Taken(charge, player, 6, 1, 60000), 6);
    // A joiner every few seconds for ever.
    EXPECT_EQ(Taken(charge, player, 100, 2000, 120000), 100);
}

TEST(ConnectCharge, AnAddressChurningIsRefusedWhileItChurnsAndComesBackWhenItStops)
{
    ConnectCharge charge(cServer::ConnectTerms);
    const QStringList churner = BlocksOf(QStringLiteral("198.51.100.8"));
    const QStringList other = BlocksOf(QStringLiteral("198.51.100.9"));
    // A thousand connects a second for ten seconds: the allowance, then nothing, as every
    // refused connect keeps the debt up.
    const int taken = Taken(charge, churner, 10000, 1);
    EXPECT_EQ(taken, cServer::ConnectTerms[0].burst);
    // Its neighbour is untouched.
    EXPECT_EQ(Taken(charge, other, 6, 1, 10000), 6);
    // Once it stops, its debt is paid off within two allowances' time and it gets in again.
    const qint64 calm = 10000 + 2 * qint64(cServer::ConnectTerms[0].burst) * cServer::ConnectTerms[0].refillMs + 1;
    EXPECT_TRUE(charge.Take(churner, calm));
}

// What is given back is an allowance too: a whole connect allowance of seats at once, half as
// many answers of the host's own, each then at its own pace; a connect that ended in nothing is
// never given back.
TEST(ConnectCharge, RefundsAreThemselvesAnAllowance)
{
    using O = ConnectCharge::Outcome;
    const int burst = cServer::ConnectTerms[0].burst;
    const struct
    {
        const char* what;
        O outcome;
        int atOnce;   // connects an address makes at once, each refunded as it ends
    } cases[] = {
        {"seated", O::Seated, 2 * burst},
        {"answered", O::Answered, burst + burst / 2},
        {"unanswered", O::Unanswered, burst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectCharge charge(cServer::ConnectTerms);
        const QStringList player = BlocksOf(QStringLiteral("198.51.100.10"));
        const auto burstAt = [&](qint64 t) {
            int taken = 0;
            while (taken < 1000 && charge.Take(player, t)) {
                ++taken;
                charge.Refund(player, t, c.outcome);
            }
            return taken;
        };
        EXPECT_EQ(burstAt(0), c.atOnce);
        // Both allowances whole again a minute later, the debt of the refused connect paid.
        EXPECT_EQ(burstAt(60000), c.atOnce);
    }
}

TEST(ConnectCharge, OneSiteIsOneHolderWhateverItsAddresses)
{
    ConnectCharge charge(cServer::ConnectTerms);
    // Every connect from a fresh /64 of one /48, a thousand a second.
    int taken = 0;
    for (int k = 0; k < 3000; ++k)
        taken += charge.Take(BlocksOf(QStringLiteral("2001:db8:7:%1::1").arg(k, 0, 16)), k);
    // The /48's allowance and what refills of it in those three seconds, no more.
    const auto& site = cServer::ConnectTerms[2];
    EXPECT_LE(taken, site.burst + 3000 / site.refillMs + 1);
    EXPECT_GE(taken, cServer::ConnectTerms[1].burst);
    // Refused /64s are not filed: what is kept stays small.
    EXPECT_LT(charge.Kept(), 3 * (taken + 2));
    // Another site is untouched.
    EXPECT_TRUE(charge.Take(BlocksOf(QStringLiteral("2001:db8:8::1")), 3000));
}

TEST(ConnectCharge, NoTermsNoLimit)
{
    ConnectCharge charge(ConnectCharge::Levels{});
    EXPECT_EQ(Taken(charge, BlocksOf(QStringLiteral("198.51.100.7")), 1000, 0), 1000);
    EXPECT_EQ(charge.Kept(), 0);
}

TEST(ConnectCharge, WholeAllowancesAreForgottenSoACrowdOfAddressesLeavesNothingBehind)
{
    ConnectCharge charge(cServer::ConnectTerms);
    for (int k = 0; k < 20000; ++k)
        charge.Take(BlocksOf(QStringLiteral("10.%1.%2.1").arg(k / 250).arg(k % 250)), 0);
    EXPECT_GE(charge.Kept(), 20000);
    // Long after, the next crowd finds the old one's allowances whole and forgotten.
    const qint64 later = 3600 * 1000;
    for (int k = 0; k < 15000; ++k)
        charge.Take(BlocksOf(QStringLiteral("10.%1.%2.1").arg(100 + k / 250).arg(k % 250)), later);
    EXPECT_LT(charge.Kept(), 20000);
}

} // namespace
