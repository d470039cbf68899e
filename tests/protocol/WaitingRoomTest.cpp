#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "protocol/AddressKey.h"
#include "protocol/WaitingRoom.h"

namespace {

// Holders are given as the host takes a direct peer's address (AddressKey::Blocks); a letter
// stands for an address of its own.
struct Arrival
{
    const char* what;
    int places;
    std::vector<const char*> waiting;   // oldest first
    const char* newcomer;
    int givesWay;   // index into waiting; -1: a place was free
    std::vector<int> spoke = {};   // indices into waiting that have said their first line
};

QStringList BlocksOf(const char* address)
{
    return AddressKey::Blocks(QString::fromLatin1(address));
}

void PrintTo(const Arrival& row, std::ostream* os)
{
    *os << row.what;
}

class WaitingRoomArrival : public ::testing::TestWithParam<Arrival>
{
};

TEST_P(WaitingRoomArrival, TheNewcomerIsLetInAndTheRightOneGivesWay)
{
    const Arrival& c = GetParam();
    WaitingRoom room;
    std::vector<std::unique_ptr<QObject>> waiting;
    for (const char* holder : c.waiting) {
        waiting.push_back(std::make_unique<QObject>());
        ASSERT_EQ(room.Enter(waiting.back().get(), BlocksOf(holder), c.places), nullptr);
    }
    for (const int k : c.spoke)
        room.Spoke(waiting[size_t(k)].get());
    QObject newcomer;
    const QString key = AddressKey::Of(QString::fromLatin1(c.newcomer));
    const int before = room.HeldBy(key);
    QObject* leaving = room.Enter(&newcomer, BlocksOf(c.newcomer), c.places);
    EXPECT_EQ(leaving, c.givesWay < 0 ? nullptr : waiting[size_t(c.givesWay)].get());
    EXPECT_TRUE(room.Contains(&newcomer));
    EXPECT_EQ(room.Count(), std::min<int>(int(c.waiting.size()) + 1, c.places));
    EXPECT_TRUE(room.Consistent(c.places));
    if (leaving) {
        EXPECT_FALSE(room.Contains(leaving));
        const int own = AddressKey::Of(QString::fromLatin1(c.waiting[size_t(c.givesWay)])) == key;
        EXPECT_EQ(room.HeldBy(key), before + 1 - own);
    } else {
        EXPECT_EQ(room.HeldBy(key), before + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaitingRoomArrival,
    ::testing::Values(
        Arrival{"a free place", 4, {"a", "b"}, "c", -1},
        Arrival{"the oldest of the holder with the most", 4, {"a", "b", "c", "b"}, "d", 1},
        Arrival{"a holder of one keeps it while another holds more", 5, {"h", "x", "y", "x", "y"}, "z", 1},
        Arrival{"distinct holders of one each: the longest waiting", 3, {"a", "b", "c"}, "d", 0},
        Arrival{"a newcomer that would hold as many: the oldest of those", 4, {"a", "a", "b", "c"}, "b", 0},
        Arrival{"a newcomer that would hold the most: its own oldest", 4, {"a", "b", "b", "c"}, "b", 1},
        Arrival{"addresses of one /64 are one holder", 4,
                {"2001:db8:2:3::1", "2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2::3"}, "2001:db8:3:4::1", 1},
        Arrival{"/64s of one /48 are one holder", 4,
                {"2001:db8:2:3::1", "2001:db8:1:2::1", "2001:db8:1:7100::1", "2001:db8:1:ffff::1"}, "2001:db8:3:4::1", 1},
        Arrival{"a silent one gives way before an older one that has spoken", 3, {"a", "b", "c"}, "d", 1, {0}},
        Arrival{"silent first even from a holder of fewer", 4, {"a", "b", "b", "c"}, "d", 0, {1, 2}},
        Arrival{"all have spoken: the oldest of the biggest holder as before", 4, {"a", "b", "b", "c"}, "d", 1,
                {0, 1, 2, 3}},
        Arrival{"an IPv4 address mapped into IPv6 is the IPv4 one", 3, {"192.0.2.1", "::ffff:192.0.2.2", "192.0.2.2"},
                "192.0.2.3", 1}));

TEST(WaitingRoom, EveryBlockOfAPlaceIsCountedUntilItGoes)
{
    WaitingRoom room;
    QObject a, b, c;
    ASSERT_EQ(room.Enter(&a, BlocksOf("2001:db8:1:2::1"), 8), nullptr);
    ASSERT_EQ(room.Enter(&b, BlocksOf("2001:db8:1:2::2"), 8), nullptr);
    ASSERT_EQ(room.Enter(&c, BlocksOf("2001:db8:1:300::1"), 8), nullptr);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1:2::/64")), 2);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1::/56")), 2);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1:300::/56")), 1);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1::/48")), 3);
    room.Spoke(&b);
    EXPECT_TRUE(room.HasSpoken(&b));
    EXPECT_FALSE(room.HasSpoken(&a));
    room.Leave(&b);
    EXPECT_FALSE(room.HasSpoken(&b));
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1::/48")), 2);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1:2::/64")), 1);
    EXPECT_TRUE(room.Consistent(8));
    EXPECT_FALSE(room.Consistent(1));
}

TEST(WaitingRoom, APlaceIsFreedByLeavingOrByItsConnectionGoing)
{
    WaitingRoom room;
    auto a = std::make_unique<QObject>();
    auto b = std::make_unique<QObject>();
    QObject c;
    ASSERT_EQ(room.Enter(a.get(), QStringLiteral("192.0.2.1"), 2), nullptr);
    ASSERT_EQ(room.Enter(b.get(), QStringLiteral("192.0.2.1"), 2), nullptr);
    EXPECT_EQ(room.HeldBy(QStringLiteral("192.0.2.1")), 2);
    room.Leave(a.get());
    EXPECT_EQ(room.HeldBy(QStringLiteral("192.0.2.1")), 1);
    EXPECT_EQ(room.Count(), 1);
    // Gone without leaving: its place is free for the next one, nobody gives way.
    b.reset();
    EXPECT_EQ(room.Count(), 0);
    EXPECT_EQ(room.Enter(&c, QStringLiteral("192.0.2.2"), 1), nullptr);
    EXPECT_EQ(room.HeldBy(QStringLiteral("192.0.2.1")), 0);
    EXPECT_EQ(room.TakeAll(), QList<QObject*>{&c});
    EXPECT_EQ(room.Count(), 0);
}

} // namespace
