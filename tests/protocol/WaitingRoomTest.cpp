#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "protocol/AddressKey.h"
#include "protocol/WaitingRoom.h"

namespace {

// Holders are given as the host takes a direct peer's address (AddressKey::Blocks); a letter
// stands for an address of its own. The waiting entered one a second, oldest first, the
// newcomer a second after the last; a place's number is its index + 1.
struct Arrival
{
    const char* what;
    int places;
    std::vector<const char*> waiting;   // oldest first
    const char* newcomer;
    int givesWay;   // index into waiting; -1: a place was free
    std::vector<int> spoke = {};   // indices into waiting that have said their first line
    std::vector<int> churners = {};   // indices into waiting that came while their holder churned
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
    WaitingRoom room(500);
    qint64 now = 0;
    for (size_t k = 0; k < c.waiting.size(); ++k) {
        const bool churner = std::find(c.churners.begin(), c.churners.end(), int(k)) != c.churners.end();
        const WaitingRoom::Entry e = room.Enter(k + 1, BlocksOf(c.waiting[k]), c.places, now += 1000,
                                                churner ? WaitingRoom::Newcomer::Returning : WaitingRoom::Newcomer::Fresh);
        ASSERT_TRUE(e.in);
        ASSERT_EQ(e.leaving, 0u);
    }
    for (const int k : c.spoke)
        room.Progress(WaitingRoom::Id(k) + 1, WaitingRoom::Step::Spoke, now);
    const WaitingRoom::Id newcomer = 1000;
    const QString key = AddressKey::Of(QString::fromLatin1(c.newcomer));
    const int before = room.HeldBy(key);
    const WaitingRoom::Entry e = room.Enter(newcomer, BlocksOf(c.newcomer), c.places, now += 1000);
    EXPECT_TRUE(e.in);
    EXPECT_EQ(e.leaving, c.givesWay < 0 ? 0u : WaitingRoom::Id(c.givesWay) + 1);
    EXPECT_TRUE(room.Contains(newcomer));
    EXPECT_EQ(room.Count(), std::min<int>(int(c.waiting.size()) + 1, c.places));
    EXPECT_TRUE(room.Consistent(c.places));
    if (e.leaving) {
        EXPECT_FALSE(room.Contains(e.leaving));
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
        Arrival{"a silent place of anyone before a bigger holder's that have spoken", 4, {"a", "b", "b", "c"}, "d", 0, {1, 2}},
        Arrival{"of the biggest holder, a silent place first", 4, {"a", "b", "b", "c"}, "d", 2, {1}},
        Arrival{"all have spoken: the oldest of the biggest holder as before", 4, {"a", "b", "b", "c"}, "d", 1,
                {0, 1, 2, 3}},
        Arrival{"an IPv4 address mapped into IPv6 is the IPv4 one", 3, {"192.0.2.1", "::ffff:192.0.2.2", "192.0.2.2"},
                "192.0.2.3", 1},
        Arrival{"a churner's place before an older one of a bigger holder", 4, {"a", "b", "b", "c"}, "d", 3, {}, {3}},
        Arrival{"of a holder, its churner's place before its older one", 3, {"a", "b", "b"}, "d", 2, {}, {2}},
        Arrival{"a churner's place that spoke after a silent one", 2, {"a", "b"}, "d", 1, {0}, {0}},
        Arrival{"of churners, the holder with the most, then the oldest", 4, {"a", "b", "c", "c"}, "d", 2, {},
                {0, 1, 2, 3}}));

// Which newcomer may take which young place. Everyone waiting came at 0 (and took its step then),
// the grace is 1000 ms and a holder of one address may hold 3; the newcomer comes at `at`.
struct Waiter
{
    const char* holder;
    bool churner = false;   // came while its holder churned
    WaitingRoom::Step step = WaitingRoom::Step::Silent;
};

struct YoungCase
{
    const char* what;
    std::vector<Waiter> waiting;   // oldest first; the room holds just these
    const char* newcomer;
    WaitingRoom::Newcomer kind;
    int givesWay;   // index into waiting; -1: the newcomer is refused
    qint64 at = 500;
};

void PrintTo(const YoungCase& row, std::ostream* os)
{
    *os << row.what;
}

class WaitingRoomYoungPlace : public ::testing::TestWithParam<YoungCase>
{
};

TEST_P(WaitingRoomYoungPlace, IsTakenOnlyByTheNewcomersItIsNotKeptFrom)
{
    const YoungCase& c = GetParam();
    WaitingRoom room(1000);
    room.SetCaps({3, 6, 12});
    const int places = int(c.waiting.size());
    for (size_t k = 0; k < c.waiting.size(); ++k) {
        const Waiter& w = c.waiting[k];
        ASSERT_TRUE(room.Enter(k + 1, BlocksOf(w.holder), places, 0,
                               w.churner ? WaitingRoom::Newcomer::Returning : WaitingRoom::Newcomer::Fresh)
                        .in);
        room.Progress(k + 1, w.step, 0);
    }
    const WaitingRoom::Entry e = room.Enter(100, BlocksOf(c.newcomer), places, c.at, c.kind);
    EXPECT_EQ(e.in, c.givesWay >= 0);
    EXPECT_EQ(e.leaving, c.givesWay < 0 ? 0u : WaitingRoom::Id(c.givesWay) + 1);
    EXPECT_EQ(room.Count(), places);
    EXPECT_TRUE(room.Consistent(places));
}

constexpr auto kFresh = WaitingRoom::Newcomer::Fresh;
constexpr auto kReturning = WaitingRoom::Newcomer::Returning;
constexpr auto kPushedOut = WaitingRoom::Newcomer::PushedOut;
constexpr auto kSpoke = WaitingRoom::Step::Spoke;
constexpr auto kAnswered = WaitingRoom::Step::Answered;

INSTANTIATE_TEST_SUITE_P(
    Table, WaitingRoomYoungPlace,
    ::testing::Values(
        YoungCase{"a fresh newcomer takes a silent place of a holder of two", {{"b"}, {"a"}, {"a"}}, "n", kFresh, 1},
        YoungCase{"a returning one does not", {{"b"}, {"a"}, {"a"}}, "n", kReturning, -1},
        YoungCase{"one just pushed out does not", {{"b"}, {"a"}, {"a"}}, "n", kPushedOut, -1},
        YoungCase{"a fresh newcomer leaves a silent place of a holder of one", {{"a"}, {"b"}}, "n", kFresh, -1},
        YoungCase{"a fresh newcomer of a holder of two leaves one of a holder of two", {{"a"}, {"a"}, {"n"}, {"n"}}, "n",
                  kFresh, -1},
        YoungCase{"a fresh newcomer leaves places that spoke, of a holder of two",
                  {{"b", false, kSpoke}, {"a", false, kSpoke}, {"a", false, kSpoke}}, "n", kFresh, -1},
        YoungCase{"a fresh newcomer leaves an answered place", {{"a", false, kAnswered}}, "n", kFresh, -1},
        YoungCase{"a fresh newcomer takes a churner's place", {{"b"}, {"c", true}}, "n", kFresh, 1},
        YoungCase{"a fresh newcomer takes a churner's place that spoke", {{"c", true, kSpoke}}, "n", kFresh, 0},
        YoungCase{"a returning newcomer leaves a churner's place", {{"b"}, {"c", true}}, "n", kReturning, -1},
        YoungCase{"a fresh newcomer leaves its own holder's place", {{"n"}, {"n"}}, "n", kFresh, -1},
        YoungCase{"a holder above its cap gives way to anyone", {{"b"}, {"a"}, {"a"}, {"a"}, {"a"}}, "n", kReturning, 1},
        YoungCase{"out of the grace, a returning newcomer takes the first place", {{"b"}, {"a"}}, "n", kReturning, 0, 1000},
        YoungCase{"out of the grace, one just pushed out takes none", {{"b"}, {"a"}}, "n", kPushedOut, -1, 1000}));

// When a place's grace starts: at its connect, and again at each step it takes.
struct GraceCase
{
    const char* what;
    std::vector<std::pair<WaitingRoom::Step, qint64>> steps;   // after its connect at 0
    qint64 at;                                                 // when the newcomer comes
    bool kept;
};

void PrintTo(const GraceCase& row, std::ostream* os)
{
    *os << row.what;
}

class WaitingRoomGrace : public ::testing::TestWithParam<GraceCase>
{
};

TEST_P(WaitingRoomGrace, CountsFromThePlacesLastStep)
{
    const GraceCase& c = GetParam();
    WaitingRoom room(1000);
    ASSERT_TRUE(room.Enter(1, {QStringLiteral("192.0.2.1")}, 1, 0).in);
    for (const auto& [step, at] : c.steps)
        room.Progress(1, step, at);
    EXPECT_EQ(room.Admits(1, c.at), !c.kept);
    const WaitingRoom::Entry e = room.Enter(2, {QStringLiteral("192.0.2.2")}, 1, c.at);
    EXPECT_EQ(e.in, !c.kept);
    EXPECT_EQ(room.Contains(1), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaitingRoomGrace,
    ::testing::Values(GraceCase{"silent, just within the grace of its connect", {}, 999, true},
                      GraceCase{"silent, at the end of it", {}, 1000, false},
                      GraceCase{"spoke late, within the grace of that", {{kSpoke, 3000}}, 3999, true},
                      GraceCase{"spoke late, at the end of it", {{kSpoke, 3000}}, 4000, false},
                      GraceCase{"answered late, within the grace of that", {{kSpoke, 1000}, {kAnswered, 3000}}, 3999, true},
                      GraceCase{"answered late, at the end of it", {{kSpoke, 1000}, {kAnswered, 3000}}, 4000, false},
                      GraceCase{"the same step again renews it", {{kSpoke, 1000}, {kSpoke, 3000}}, 3500, true},
                      GraceCase{"a step it passed already renews it too", {{kAnswered, 1000}, {kSpoke, 3000}}, 3500, true}));

TEST(WaitingRoom, EveryBlockOfAPlaceIsCountedUntilItGoes)
{
    WaitingRoom room;
    const WaitingRoom::Id a = 1, b = 2, c = 3;
    ASSERT_TRUE(room.Enter(a, BlocksOf("2001:db8:1:2::1"), 8, 0).in);
    ASSERT_TRUE(room.Enter(b, BlocksOf("2001:db8:1:2::2"), 8, 0).in);
    ASSERT_TRUE(room.Enter(c, BlocksOf("2001:db8:1:300::1"), 8, 0).in);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1:2::/64")), 2);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1::/56")), 2);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1:300::/56")), 1);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1::/48")), 3);
    room.Progress(b, WaitingRoom::Step::Spoke, 0);
    EXPECT_EQ(room.StepOf(b), WaitingRoom::Step::Spoke);
    EXPECT_EQ(room.StepOf(a), WaitingRoom::Step::Silent);
    // A step is never taken back.
    room.Progress(b, WaitingRoom::Step::Answered, 0);
    room.Progress(b, WaitingRoom::Step::Spoke, 0);
    EXPECT_EQ(room.StepOf(b), WaitingRoom::Step::Answered);
    room.Leave(b);
    EXPECT_EQ(room.StepOf(b), WaitingRoom::Step::Silent);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1::/48")), 2);
    EXPECT_EQ(room.HeldBy(QStringLiteral("2001:db8:1:2::/64")), 1);
    EXPECT_TRUE(room.Consistent(8));
    EXPECT_FALSE(room.Consistent(1));
}

// What the host shows of how far its waiting connections got: each place once, at its furthest step.
TEST(WaitingRoom, EveryPlaceIsCountedAtTheStepItGotTo)
{
    using S = WaitingRoom::Step;
    WaitingRoom room;
    for (WaitingRoom::Id who = 1; who <= 3; ++who)
        ASSERT_TRUE(room.Enter(who, {QStringLiteral("192.0.2.%1").arg(who)}, 8, 0).in);
    EXPECT_EQ(room.At(S::Silent), 3);
    room.Progress(1, S::Spoke, 0);
    room.Progress(2, S::Answered, 0);
    room.Progress(2, S::Spoke, 0);
    room.Progress(2, S::Answered, 0);
    EXPECT_EQ(room.At(S::Silent), 1);
    EXPECT_EQ(room.At(S::Spoke), 1);
    EXPECT_EQ(room.At(S::Answered), 1);
    room.Leave(2);
    EXPECT_EQ(room.At(S::Answered), 0);
    EXPECT_TRUE(room.Consistent(8));
    room.TakeAll();
    EXPECT_EQ(room.At(S::Silent) + room.At(S::Spoke) + room.At(S::Answered), 0);
    EXPECT_TRUE(room.Consistent(8));
}

TEST(WaitingRoom, APlaceYoungerThanTheGraceNeverGivesWay)
{
    WaitingRoom room(1000);
    // Two places at 0 and 600 ms: full.
    ASSERT_TRUE(room.Enter(1, {QStringLiteral("192.0.2.1")}, 2, 0).in);
    ASSERT_TRUE(room.Enter(2, {QStringLiteral("192.0.2.2")}, 2, 600).in);
    // At 900 ms the oldest is still in its grace: the newcomer is refused, nothing changes.
    const WaitingRoom::Entry early = room.Enter(3, {QStringLiteral("192.0.2.3")}, 2, 900);
    EXPECT_FALSE(early.in);
    EXPECT_EQ(early.leaving, 0u);
    EXPECT_FALSE(room.Contains(3));
    EXPECT_EQ(room.Count(), 2);
    EXPECT_FALSE(room.Admits(2, 900));
    // At 1000 ms its grace is over and it gives way; the second is still in its own.
    EXPECT_TRUE(room.Admits(2, 1000));
    const WaitingRoom::Entry later = room.Enter(3, {QStringLiteral("192.0.2.3")}, 2, 1000);
    EXPECT_TRUE(later.in);
    EXPECT_EQ(later.leaving, 1u);
    EXPECT_FALSE(room.Enter(4, {QStringLiteral("192.0.2.4")}, 2, 1500).in);
    EXPECT_TRUE(room.Consistent(2));
    // A holder of two silent places loses the older of them, young as it is.
    ASSERT_TRUE(room.Enter(5, {QStringLiteral("192.0.2.3")}, 3, 1600).in);
    const WaitingRoom::Entry bigger = room.Enter(6, {QStringLiteral("192.0.2.6")}, 3, 1700);
    EXPECT_TRUE(bigger.in);
    EXPECT_EQ(bigger.leaving, 3u);
    // A newcomer of the holder that would hold the most takes that holder's own oldest, but for
    // one in its grace: then an old place of another's.
    EXPECT_EQ(room.Enter(7, {QStringLiteral("192.0.2.3")}, 3, 1800).leaving, 2u);
    // One that may not push anybody out takes a free place or none.
    EXPECT_FALSE(room.Enter(8, {QStringLiteral("192.0.2.8")}, 3, 9000, WaitingRoom::Newcomer::PushedOut).in);
    EXPECT_TRUE(room.Enter(8, {QStringLiteral("192.0.2.8")}, 4, 9000, WaitingRoom::Newcomer::PushedOut).in);
}

// Each step a place takes starts its grace afresh: a player answered late by a busy host still
// has a round trip to answer back, however long it waited before.
TEST(WaitingRoom, EveryStepStartsTheGraceAfresh)
{
    WaitingRoom room(1000);
    ASSERT_TRUE(room.Enter(1, {QStringLiteral("192.0.2.1")}, 2, 0).in);
    ASSERT_TRUE(room.Enter(2, {QStringLiteral("192.0.2.2")}, 2, 0).in);
    room.Progress(1, WaitingRoom::Step::Spoke, 5000);
    room.Progress(2, WaitingRoom::Step::Spoke, 5000);
    room.Progress(1, WaitingRoom::Step::Answered, 5800);
    // At 6500 ms the one only spoken is out of its grace, the answered one is not.
    EXPECT_EQ(room.Enter(3, {QStringLiteral("192.0.2.3")}, 2, 6500).leaving, 2u);
    EXPECT_FALSE(room.Enter(4, {QStringLiteral("192.0.2.4")}, 2, 6700).in);
    // Once the answered place is old, a silent one still goes before it.
    EXPECT_EQ(room.Enter(4, {QStringLiteral("192.0.2.4")}, 2, 7600).leaving, 3u);
    EXPECT_TRUE(room.Contains(1));
    EXPECT_TRUE(room.Consistent(2));
}

// Three players behind one address, within its cap, keep their young places however many of a
// crowd come; a holder above its cap (the door counts only what it lets in: a relayed address
// can bring more names) loses its places first, young or not.
TEST(WaitingRoom, AHolderWithinItsCapKeepsItsYoungPlacesAndOneAboveItGivesWayFirst)
{
    WaitingRoom room(1000);
    room.SetCaps({3, 6, 12});
    const QStringList home{QStringLiteral("192.0.2.20")};
    for (WaitingRoom::Id k = 1; k <= 3; ++k) {
        ASSERT_TRUE(room.Enter(k, home, 4, 100).in);
        room.Progress(k, WaitingRoom::Step::Spoke, 200);
    }
    ASSERT_TRUE(room.Enter(4, {QStringLiteral("192.0.2.4")}, 4, 300).in);
    room.Progress(4, WaitingRoom::Step::Spoke, 300);
    // Everyone has spoken and is young: the crowd's newcomer is refused, the household stays.
    for (WaitingRoom::Id k = 10; k < 20; ++k)
        EXPECT_FALSE(room.Enter(k, {QStringLiteral("198.51.100.%1").arg(k)}, 4, 900).in);
    EXPECT_EQ(room.HeldBy(home.first()), 3);
    // A fourth name from that address takes the holder above its cap: its own oldest goes, young
    // as it is, and then the holder gives way before anyone else.
    const WaitingRoom::Entry fourth = room.Enter(5, home, 4, 950);
    EXPECT_TRUE(fourth.in);
    EXPECT_EQ(fourth.leaving, 1u);
    ASSERT_TRUE(room.Enter(6, home, 5, 960).in);
    EXPECT_EQ(room.HeldBy(home.first()), 4);
    EXPECT_EQ(room.Enter(7, {QStringLiteral("198.51.100.7")}, 5, 970).leaving, 5u);
    EXPECT_TRUE(room.Consistent(5));
}

// Young silent places of a holder of several give way to a fresh newcomer (a player beside a
// crowd that holds its address's places), never to one whose places ended lately (a churning
// crowd beside a household that has just connected).
TEST(WaitingRoom, OnlyAFreshNewcomerTakesAYoungSilentPlaceOfABiggerHolder)
{
    for (const auto newcomer : {WaitingRoom::Newcomer::Fresh, WaitingRoom::Newcomer::Returning}) {
        WaitingRoom room(1000);
        room.SetCaps({3, 6, 12});
        for (WaitingRoom::Id k = 1; k <= 3; ++k)
            ASSERT_TRUE(room.Enter(k, {QStringLiteral("192.0.2.20")}, 4, 0).in);
        ASSERT_TRUE(room.Enter(4, {QStringLiteral("192.0.2.4")}, 4, 0).in);
        const WaitingRoom::Entry e = room.Enter(5, {QStringLiteral("198.51.100.5")}, 4, 500, newcomer);
        EXPECT_EQ(e.in, newcomer == WaitingRoom::Newcomer::Fresh);
        EXPECT_EQ(e.leaving, newcomer == WaitingRoom::Newcomer::Fresh ? 1u : 0u);
        // Out of the grace, anyone takes it.
        EXPECT_TRUE(room.Enter(6, {QStringLiteral("198.51.100.6")}, 4, 1500, WaitingRoom::Newcomer::Returning).in);
        EXPECT_TRUE(room.Consistent(4));
    }
}

TEST(WaitingRoom, APlaceIsFreedByLeavingAndTakeAllEmptiesTheRoomOldestFirst)
{
    WaitingRoom room;
    ASSERT_TRUE(room.Enter(7, {QStringLiteral("192.0.2.1")}, 3, 0).in);
    ASSERT_TRUE(room.Enter(5, {QStringLiteral("192.0.2.1")}, 3, 0).in);
    ASSERT_TRUE(room.Enter(9, {QStringLiteral("192.0.2.2")}, 3, 0).in);
    EXPECT_EQ(room.HeldBy(QStringLiteral("192.0.2.1")), 2);
    room.Leave(7);
    room.Leave(7);
    EXPECT_EQ(room.HeldBy(QStringLiteral("192.0.2.1")), 1);
    EXPECT_EQ(room.Count(), 2);
    // A free place again: nobody gives way.
    const WaitingRoom::Entry e = room.Enter(3, {QStringLiteral("192.0.2.3")}, 3, 0);
    EXPECT_TRUE(e.in);
    EXPECT_EQ(e.leaving, 0u);
    EXPECT_EQ(room.TakeAll(), (std::vector<WaitingRoom::Id>{5, 9, 3}));
    EXPECT_EQ(room.Count(), 0);
    EXPECT_EQ(room.HeldBy(QStringLiteral("192.0.2.1")), 0);
    EXPECT_TRUE(room.Consistent(0));
}

// Two thousand places in many holders, entered, spoken and left at random against a plain list:
// the indexed room picks the same one to give way every time.
TEST(WaitingRoom, TheIndexedRoomChoosesAsAPlainListWould)
{
    struct Plain
    {
        WaitingRoom::Id who;
        QString holder;
        int step;
        quint64 order;
    };
    std::vector<Plain> plain;
    WaitingRoom room;
    const int cap = 3;
    room.SetCaps({cap, cap, cap});
    quint64 order = 0;
    quint32 seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const int places = 2000;
    for (WaitingRoom::Id who = 1; who <= 20000; ++who) {
        const QString holder = QStringLiteral("198.51.%1.%2").arg(next() % 4).arg(next() % 200);
        const quint32 step = next() % 10;
        if (step < 2 && !plain.empty()) {
            const size_t k = next() % plain.size();
            room.Leave(plain[k].who);
            plain.erase(plain.begin() + qsizetype(k));
            continue;
        }
        if (step < 4 && !plain.empty()) {
            const size_t k = next() % plain.size();
            const int to = 1 + int(next() % 2);
            room.Progress(plain[k].who, WaitingRoom::Step(to), 0);
            plain[k].step = std::max(plain[k].step, to);
            plain[k].order = ++order;
            continue;
        }
        // The plain choice: above its cap first, then least far, then the holder that would hold
        // the most, then the oldest step.
        WaitingRoom::Id expected = 0;
        if (int(plain.size()) >= places) {
            QHash<QString, int> held;
            for (const Plain& p : plain)
                ++held[p.holder];
            ++held[holder];
            const auto before = [&](const Plain& p, const Plain& q) {
                const bool pOver = held[p.holder] > cap, qOver = held[q.holder] > cap;
                if (pOver != qOver)
                    return pOver;
                if (p.step != q.step)
                    return p.step < q.step;
                if (held[p.holder] != held[q.holder])
                    return held[p.holder] > held[q.holder];
                return p.order < q.order;
            };
            const Plain* first = &plain.front();
            for (const Plain& p : plain) {
                if (before(p, *first))
                    first = &p;
            }
            expected = first->who;
            std::erase_if(plain, [&](const Plain& p) { return p.who == expected; });
        }
        const WaitingRoom::Entry e = room.Enter(who, {holder}, places, 0);
        ASSERT_TRUE(e.in);
        ASSERT_EQ(e.leaving, expected) << who;
        plain.push_back({who, holder, 0, ++order});
    }
    EXPECT_EQ(room.Count(), int(plain.size()));
    EXPECT_TRUE(room.Consistent(places));
}

} // namespace
