#include <QElapsedTimer>

#include "HostHarness.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// One way a connection that has not joined says its hello: so many at once, then so many more
// each a little over a second after the last, and what comes of it.
struct HelloCase
{
    enum Outcome { Joins, CutOff, ClosedAtTheDeadline };
    const char* name;
    int atOnce;
    int spaced;
    int deadlineMs;
    Outcome outcome;
};

void PrintTo(const HelloCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelloAllowance : public HostTest, public ::testing::WithParamInterface<HelloCase>
{
};

int Answers(const Peer& p)
{
    return int(p.lines.count(GameLine::Chat(GameLine::Connected())));
}

// A connection's hellos are answered within an allowance: a copy that says its hello once, a few
// times, or again now and then is answered every time and joins; one that says it without end
// is closed, unanswered, as soon as it is past the allowance; and hellos within the allowance
// still restart the deadline only once, at the first.
TEST_P(HelloAllowance, HellosAreAnsweredWithinTheAllowance)
{
    const HelloCase c = GetParam();
    server->JoinDeadline = c.deadlineMs;
    const LineAllowance::Terms terms = server->HelloTerms;
    ASSERT_GE(terms.burst, 4);
    ASSERT_GE(terms.perSecond, 1);
    constexpr int apart = 1200;   // ms: more than one hello's refill
    Peer peer;
    ASSERT_TRUE(peer.Open(port));
    QStringList said;
    for (int k = 0; k < c.atOnce; ++k)
        said << GameLine::Usr2(QStringLiteral("Zed"));
    QElapsedTimer clock;
    clock.start();
    peer.Send(said.join(u'\r'));

    if (c.outcome == HelloCase::CutOff) {
        // Long before the deadline, with no more answers than the allowance.
        EXPECT_TRUE(WaitUntil([&] { return peer.closed; }));
        const qint64 seconds = clock.elapsed() / 1000 + 1;
        EXPECT_GE(Answers(peer), 1);
        EXPECT_LE(Answers(peer), terms.burst + terms.perSecond * seconds);
        EXPECT_TRUE(peer.errs.isEmpty());
        EXPECT_EQ(server->Get(QStringLiteral("Zed")), nullptr);
        return;
    }
    if (c.outcome == HelloCase::ClosedAtTheDeadline) {
        for (int k = 0; k < c.spaced && !peer.closed; ++k) {
            Away(apart);
            peer.Hello(QStringLiteral("Zed"));
        }
        // The deadline from the first hello: the hellos after it, answered or not, never
        // restarted it.
        EXPECT_TRUE(WaitUntil([&] { return peer.closed; }, 2 * c.deadlineMs + kWait));
        EXPECT_LE(Answers(peer), (c.deadlineMs + apart - 1) / apart);
        EXPECT_TRUE(peer.errs.isEmpty());
        return;
    }
    ASSERT_TRUE(WaitUntil([&] { return Answers(peer) == c.atOnce || peer.closed; }));
    for (int k = 1; k <= c.spaced; ++k) {
        Away(apart);
        peer.Hello(QStringLiteral("Zed"));
        ASSERT_TRUE(WaitUntil([&] { return Answers(peer) == c.atOnce + k || peer.closed; }));
    }
    EXPECT_EQ(Answers(peer), c.atOnce + c.spaced);
    peer.SendUsr3(QStringLiteral("Zed"), QStringLiteral("27"));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Zed")) != nullptr; }));
    EXPECT_FALSE(peer.closed);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelloAllowance,
                         ::testing::Values(HelloCase{"OnceThenJoins", 1, 0, 60000, HelloCase::Joins},
                                           HelloCase{"AFewAtOnceThenJoins", 3, 0, 60000, HelloCase::Joins},
                                           HelloCase{"AgainEachSecondAfterTheBurstThenJoins", 4, 2, 60000, HelloCase::Joins},
                                           HelloCase{"AStreamIsCutOff", 20000, 0, 60000, HelloCase::CutOff},
                                           HelloCase{"HellosWithinTheAllowanceKeepNoConnectionPastItsDeadline", 1, 4, 2000,
                                                     HelloCase::ClosedAtTheDeadline}),
                         [](const ::testing::TestParamInfo<HelloCase>& info) { return std::string(info.param.name); });

} // namespace
