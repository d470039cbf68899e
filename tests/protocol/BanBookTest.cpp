#include <QHostAddress>
#include <gtest/gtest.h>

#include "protocol/BanBook.h"
#include "support/QtPrint.h"

namespace {

QHostAddress At(const char* text)
{
    return QHostAddress(QString::fromLatin1(text));
}

// The k-th of many fresh IPv4 addresses.
QHostAddress Fresh(quint32 k)
{
    return QHostAddress(0x0A000000u + k);
}

// A flood ban holds for its address as the host counts addresses, whichever way it is written.
TEST(BanBook, AFloodBanHoldsForItsAddressAndNoOther)
{
    const struct
    {
        const char* what;
        const char* flooder;
        const char* same;
        const char* other;
    } cases[] = {
        {"IPv4", "192.0.2.7", "192.0.2.7", "192.0.2.8"},
        {"IPv4 mapped into IPv6", "::ffff:192.0.2.7", "192.0.2.7", "::ffff:192.0.2.8"},
        {"IPv4 seen mapped", "192.0.2.7", "::ffff:192.0.2.7", "2001:db8::c000:207"},
        {"IPv6 by its /64", "2001:db8:1:2::7", "2001:db8:1:2:ffff::9", "2001:db8:1:3::7"},
        {"this machine", "127.0.0.1", "127.0.0.1", "::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BanBook bans;
        bans.Flood(At(c.flooder));
        EXPECT_TRUE(bans.Banned(At(c.same)));
        EXPECT_TRUE(bans.Banned(QString::fromLatin1(c.same)));
        EXPECT_FALSE(bans.Banned(At(c.other)));
        EXPECT_FALSE(bans.Banned(QString::fromLatin1(c.other)));
        EXPECT_EQ(bans.Floods(), 1);
        EXPECT_EQ(bans.Lasting(), 0);
    }
}

// Past its bound the book forgets the oldest flood ban, one for each new one, and never holds
// more than the bound.
TEST(BanBook, TheOldestFloodBanIsForgottenFirst)
{
    BanBook bans(3);
    for (quint32 k = 1; k <= 4; ++k)
        bans.Flood(Fresh(k));
    EXPECT_FALSE(bans.Banned(Fresh(1)));
    for (quint32 k = 2; k <= 4; ++k)
        EXPECT_TRUE(bans.Banned(Fresh(k))) << k;
    // A flooder banned already keeps its place in line.
    bans.Flood(Fresh(2));
    bans.Flood(Fresh(5));
    EXPECT_FALSE(bans.Banned(Fresh(2)));
    EXPECT_TRUE(bans.Banned(Fresh(3)));
    EXPECT_TRUE(bans.Banned(Fresh(5)));
    for (quint32 k = 6; k < 1000; ++k)
        bans.Flood(Fresh(k));
    EXPECT_EQ(bans.Floods(), 3);
    for (quint32 k = 997; k < 1000; ++k)
        EXPECT_TRUE(bans.Banned(Fresh(k))) << k;
    EXPECT_FALSE(bans.Banned(Fresh(996)));
}

// The host's ban of a player holds for the run, however many floods come after it, also where
// the same address flooded before and its flood ban has since been forgotten.
TEST(BanBook, TheHostsBansAreNeverForgotten)
{
    BanBook bans(2);
    bans.Flood(At("192.0.2.7"));
    bans.Ban(QStringLiteral("192.0.2.7"));
    bans.Ban(QStringLiteral("2001:db8:1:2::/64"));
    // Reported by a lobby as text that is no address: it stands for itself.
    bans.Ban(QStringLiteral("somewhere"));
    for (quint32 k = 1; k <= 100; ++k)
        bans.Flood(Fresh(k));
    EXPECT_EQ(bans.Floods(), 2);
    EXPECT_EQ(bans.Lasting(), 3);
    EXPECT_TRUE(bans.Banned(At("192.0.2.7")));
    EXPECT_TRUE(bans.Banned(At("2001:db8:1:2::99")));
    EXPECT_TRUE(bans.Banned(QStringLiteral("somewhere")));
    EXPECT_FALSE(bans.Banned(QStringLiteral("elsewhere")));
    bans.Clear();
    EXPECT_FALSE(bans.Banned(At("192.0.2.7")));
    EXPECT_FALSE(bans.Banned(Fresh(100)));
    EXPECT_EQ(bans.Floods() + bans.Lasting(), 0);
}

} // namespace
