#include <gtest/gtest.h>

#include "ChatShares.h"

namespace {

// A line to 100 readers every 10 ms from a crowd's addresses, and one now and then from a quiet
// one: the quiet address always has its share, the crowd gets what is left, and all of it
// together stays within the budget.
TEST(ChatShares, ACrowdCannotUseUpAQuietAddressesShare)
{
    const struct
    {
        int crowd;         // crowded addresses, each sending a line every 10 ms
        int quietEvery;    // the quiet address sends every this many ms
    } cases[] = {{1, 500}, {4, 500}, {30, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.crowd << " crowded addresses");
        const LineAllowance::Terms terms{20000, 10000};
        ChatShares shares(terms, 256);
        const qint64 cost = 100;
        qint64 crowdPassed = 0;
        int quietSent = 0, quietPassed = 0;
        const qint64 seconds = 20;
        for (qint64 now = 0; now < seconds * 1000; now += 10) {
            for (int a = 0; a < c.crowd; ++a)
                crowdPassed += shares.Take(QStringLiteral("10.0.0.%1").arg(a), cost, now);
            if (now % c.quietEvery == 0) {
                ++quietSent;
                quietPassed += shares.Take(QStringLiteral("quiet"), cost, now);
            }
        }
        EXPECT_EQ(quietPassed, quietSent);
        EXPECT_LE((crowdPassed + quietPassed) * cost, terms.burst * (c.crowd + 1) + terms.perSecond * seconds);
        // The crowd is not starved either: it has the rest of the rate.
        EXPECT_GE(crowdPassed * cost, terms.perSecond * seconds / 2);
    }
}

TEST(ChatShares, AloneAnAddressHasTheWholeBudgetAndNoTermsNoLimit)
{
    ChatShares shares({1000, 100}, 10);
    EXPECT_TRUE(shares.Take(QStringLiteral("a"), 1000, 0));
    EXPECT_FALSE(shares.Take(QStringLiteral("a"), 1, 0));
    EXPECT_TRUE(shares.Take(QStringLiteral("a"), 100, 1000));
    // Once whole again, it is forgotten.
    EXPECT_TRUE(shares.Take(QStringLiteral("b"), 1, 100000));
    EXPECT_EQ(shares.Active(), 1);

    ChatShares none;
    EXPECT_TRUE(none.Take(QStringLiteral("a"), 1 << 30, 0));
}

// The addresses of an IPv6 /48 share one part, as the links of one IPv4 address do, whichever
// of its /64s and /56s they come from: an allocation cannot chat from thousands of /64s, each
// with a part of its own. The next /48 has a part of its own.
TEST(ChatShares, AnIPv6Slash48SharesOnePart)
{
    ChatShares shares({1000, 100}, 10);
    EXPECT_TRUE(shares.Take(QStringLiteral("2001:db8:1:2::1"), 600, 0));
    EXPECT_FALSE(shares.Take(QStringLiteral("2001:db8:1:2::2"), 450, 0));
    EXPECT_FALSE(shares.Take(QStringLiteral("2001:db8:1:3::1"), 450, 0));
    EXPECT_FALSE(shares.Take(QStringLiteral("2001:db8:1:ff00::1"), 450, 0));
    EXPECT_TRUE(shares.Take(QStringLiteral("2001:db8:2::1"), 450, 0));
    EXPECT_EQ(shares.Active(), 2);
    // An IPv4 address mapped into IPv6 is the IPv4 address.
    EXPECT_TRUE(shares.Take(QStringLiteral("::ffff:127.0.0.2"), 200, 0));
    EXPECT_FALSE(shares.Take(QStringLiteral("127.0.0.2"), 200, 0));
}

} // namespace
