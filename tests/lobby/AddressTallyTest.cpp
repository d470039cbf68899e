#include <gtest/gtest.h>
#include <functional>
#include <vector>

#include "AddressTally.h"
#include "LobbyServer.h"
#include "protocol/AddressKey.h"

namespace {

// The lobby's bounds: 8 links an address (an IPv6 /64), 16 an IPv6 /56, 32 an IPv6 /48.
AddressTally LobbysTally()
{
    return AddressTally({LobbyServer::MaxPerAddress, LobbyServer::MaxPerSlash56, LobbyServer::MaxPerSlash48});
}

// A link counts toward each block of its address: an IPv4 address by itself (also mapped into
// IPv6); an IPv6 one toward its /64, /56 and /48, so links from other /64s of a /56 count toward
// the /56 and /48 only, and from another /56 of the /48 toward the /48 only.
TEST(AddressTally, CountsALinkTowardEachBlockOfItsAddress)
{
    const struct
    {
        const char* what;
        std::vector<const char*> added;
        std::vector<const char*> removed;
        const char* asked;
        QList<int> counts;   // narrowest block first
    } cases[] = {
        {"IPv4 by itself, mapped or not", {"127.0.0.2", "::ffff:127.0.0.2", "127.0.0.3"}, {}, "127.0.0.2", {2}},
        {"an IPv4 address nobody came from", {"127.0.0.2"}, {}, "127.0.0.4", {0}},
        {"every address of a /64 is one",
         {"2001:db8:1:200::1", "2001:db8:1:200::2", "2001:db8:1:200:ffff::9"}, {}, "2001:db8:1:200::77", {3, 3, 3}},
        {"other /64s of the /56, other /56s of the /48, another /48",
         {"2001:db8:1:200::1", "2001:db8:1:2ff::1", "2001:db8:1:2ff::2", "2001:db8:1:300::1", "2001:db8:2:200::1"},
         {},
         "2001:db8:1:200::5",
         {1, 3, 4}},
        {"a /64 nobody came from, in a /48 somebody did", {"2001:db8:1:200::1", "2001:db8:1:300::1"}, {}, "2001:db8:1:2fe::1", {0, 1, 2}},
        {"link-local, whatever its scope", {"fe80::1%lo"}, {}, "fe80::2%eth0", {1, 1, 1}},
        {"gone from any address of the block, a link no longer counts",
         {"2001:db8:1:200::1", "2001:db8:1:200::2", "2001:db8:1:300::1"},
         {"2001:db8:1:200::77", "2001:db8:1:300::1"},
         "2001:db8:1:200::1",
         {1, 1, 1}},
        {"a removal more than was added leaves none", {"127.0.0.2"}, {"127.0.0.2", "127.0.0.2"}, "127.0.0.2", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AddressTally tally = LobbysTally();
        for (const char* a : c.added)
            tally.Add(QLatin1String(a));
        for (const char* a : c.removed)
            tally.Remove(QLatin1String(a));
        EXPECT_EQ(tally.Of(QLatin1String(c.asked)), c.counts);
    }
}

// One more link is let in while every block of its address is within its bound: a full /64, a
// full /56 and a full /48 each refuse their own addresses and no others.
TEST(AddressTally, AdmitsWhileEveryBlockIsWithinItsBound)
{
    // The k-th link (from 0) of a fill: all in one /64, in 16 /64s of one /56, in 32 /56s of one /48.
    const auto slash64 = [](int k) { return QStringLiteral("2001:db8:1:200::%1").arg(k + 1, 0, 16); };
    const auto slash56 = [](int k) { return QStringLiteral("2001:db8:1:2%1::1").arg(k, 2, 16, QLatin1Char('0')); };
    const auto slash48 = [](int k) { return QStringLiteral("2001:db8:1:%1::1").arg(k << 8, 0, 16); };
    const struct
    {
        const char* what;
        std::function<QString(int)> fill;
        int links;
        std::vector<std::pair<const char*, bool>> asked;
    } cases[] = {
        {"a full /64", slash64, 8,
         {{"2001:db8:1:200::ffff", false}, {"2001:db8:1:201::1", true}, {"2001:db8:2:200::1", true}, {"127.0.0.1", true}}},
        {"a /64 one short", slash64, 7, {{"2001:db8:1:200::ffff", true}}},
        {"a full /56", slash56, 16,
         {{"2001:db8:1:2ff::1", false}, {"2001:db8:1:300::1", true}, {"2001:db8:2:200::1", true}}},
        {"a full /48", slash48, 32,
         {{"2001:db8:1:ff00::1", false}, {"2001:db8:1:ffff::1", false}, {"2001:db8:2::1", true}, {"::1", true}, {"127.0.0.1", true}}},
        {"an IPv4 address by itself", [](int) { return QStringLiteral("127.0.0.2"); }, 8,
         {{"127.0.0.2", false}, {"::ffff:127.0.0.2", false}, {"127.0.0.3", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AddressTally tally = LobbysTally();
        for (int k = 0; k < c.links; ++k) {
            const QString address = c.fill(k);
            ASSERT_TRUE(tally.Admits(address)) << qPrintable(address);
            tally.Add(address);
        }
        for (const auto& [address, admitted] : c.asked)
            EXPECT_EQ(tally.Admits(QLatin1String(address)), admitted) << address;
    }
}

// 300 /64s of one /48, each let in while there is room: the /48 holds its bound and no more, and
// another /48 and IPv4 are still let in. One goes, and one of the /48 comes in its place.
TEST(AddressTally, OneAllocationHoldsItsBoundAndNoMore)
{
    AddressTally tally = LobbysTally();
    QStringList in;
    for (int k = 1; k <= 300; ++k) {
        const QString address = QStringLiteral("2001:db8:1:%1::1").arg(k, 0, 16);
        if (tally.Admits(address)) {
            tally.Add(address);
            in << address;
        }
    }
    EXPECT_EQ(in.size(), 32);
    // The first /56 (/64s 1 to ff) takes its 16, the second (100 to 12c) the rest.
    EXPECT_EQ(in.value(15), QStringLiteral("2001:db8:1:10::1"));
    EXPECT_EQ(in.value(16), QStringLiteral("2001:db8:1:100::1"));
    EXPECT_TRUE(tally.Admits(QStringLiteral("2001:db8:2::1")));
    EXPECT_TRUE(tally.Admits(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(tally.Admits(QStringLiteral("2001:db8:1:ffff::1")));
    tally.Remove(in.last());
    EXPECT_TRUE(tally.Admits(QStringLiteral("2001:db8:1:ffff::1")));
}

// Where what a link leaves is kept and its chat shared: an IPv4 address itself, an IPv6 one its
// /48, with that block's bound.
TEST(AddressTally, TheWidestBlockAndItsBound)
{
    const AddressTally tally = LobbysTally();
    const struct
    {
        const char* address;
        const char* widest;
        int bound;
    } cases[] = {
        {"127.0.0.2", "127.0.0.2", 8},
        {"::ffff:127.0.0.2", "127.0.0.2", 8},
        {"2001:db8:1:2a3::5", "2001:db8:1::/48", 32},
        {"::1", "::/48", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(AddressKey::Widest(QLatin1String(c.address)), QLatin1String(c.widest));
        EXPECT_EQ(tally.WidestBound(QLatin1String(c.address)), c.bound);
    }
}

} // namespace
