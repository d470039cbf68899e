#include <gtest/gtest.h>

#include "AddressTally.h"

namespace {

// The lobby's links per address: every address of an IPv6 /64 counts as one, the next /64 as
// another, and an IPv4 address mapped into IPv6 as the IPv4 address.
TEST(AddressTally, CountsAnIPv6Slash64AsOneAddress)
{
    AddressTally tally;
    for (int k = 1; k <= 8; ++k)
        tally.Add(QStringLiteral("2001:db8:1:2::%1").arg(k, 0, 16));
    EXPECT_EQ(tally.Of(QStringLiteral("2001:db8:1:2:ffff::9")), 8);
    EXPECT_EQ(tally.Of(QStringLiteral("2001:db8:1:3::1")), 0);
    tally.Add(QStringLiteral("2001:db8:1:3::1"));
    EXPECT_EQ(tally.Of(QStringLiteral("2001:db8:1:3::2")), 1);

    tally.Add(QStringLiteral("127.0.0.2"));
    tally.Add(QStringLiteral("::ffff:127.0.0.2"));
    EXPECT_EQ(tally.Of(QStringLiteral("127.0.0.2")), 2);
    EXPECT_EQ(tally.Of(QStringLiteral("127.0.0.3")), 0);
    tally.Add(QStringLiteral("fe80::1%lo"));
    EXPECT_EQ(tally.Of(QStringLiteral("fe80::2%eth0")), 1);

    // Gone from any address of the block, a link no longer counts.
    tally.Remove(QStringLiteral("2001:db8:1:2::77"));
    EXPECT_EQ(tally.Of(QStringLiteral("2001:db8:1:2::1")), 7);
    tally.Remove(QStringLiteral("2001:db8:1:3::1"));
    tally.Remove(QStringLiteral("2001:db8:1:3::1"));
    EXPECT_EQ(tally.Of(QStringLiteral("2001:db8:1:3::1")), 0);
}

} // namespace
