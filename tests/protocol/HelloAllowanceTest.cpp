#include <QElapsedTimer>

#include "HostHarness.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// One way a connection that has not joined says its hello: how often at once, whether the
// identification follows, and the deadline it has.
struct HelloCase
{
    const char* name;
    int hellos;          // said at once, in one write
    bool identifies;     // "|Usr3|" follows once every hello is answered
    int deadlineMs;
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

// A connection's hellos are answered within an allowance, as a player's chat is: a copy that
// says its hello once or a few times is answered every time and joins; one that says it without
// end gets no more answers than the allowance, and the deadline still closes it, restarted by the
// first hello only.
TEST_P(HelloAllowance, HellosAreAnsweredWithinTheAllowance)
{
    const HelloCase c = GetParam();
    server->JoinDeadline = c.deadlineMs;
    const LineAllowance::Terms terms = server->HelloTerms;
    ASSERT_GT(terms.burst, 2);
    Peer peer;
    ASSERT_TRUE(peer.Open(port));
    QStringList said;
    for (int k = 0; k < c.hellos; ++k)
        said << GameLine::Usr2(QStringLiteral("Zed"));
    QElapsedTimer clock;
    clock.start();
    peer.Send(said.join(u'\r'));
    if (c.identifies) {
        // Every hello answered, the last ones at the steady rate; then seated.
        ASSERT_TRUE(WaitUntil([&] { return Answers(peer) == c.hellos || peer.closed; }, c.deadlineMs));
        EXPECT_EQ(Answers(peer), c.hellos);
        peer.SendUsr3(QStringLiteral("Zed"), QStringLiteral("27"));
        EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Zed")) != nullptr; }));
        EXPECT_FALSE(peer.closed);
        return;
    }
    // The deadline counted from the connect, then once more from the first hello, and no longer.
    EXPECT_TRUE(WaitUntil([&] { return peer.closed; }, 2 * c.deadlineMs + kWait));
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    EXPECT_GE(Answers(peer), 1);
    EXPECT_LE(Answers(peer), terms.burst + 1 + terms.perSecond * seconds);
    EXPECT_TRUE(peer.errs.isEmpty());
    EXPECT_EQ(server->Get(QStringLiteral("Zed")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelloAllowance,
                         ::testing::Values(HelloCase{"OnceThenJoins", 1, true, 20000},
                                           HelloCase{"AFewAtOnceThenJoins", 3, true, 20000},
                                           HelloCase{"PastTheBurstStillJoinsAtTheSteadyRate", 7, true, 20000},
                                           HelloCase{"AStreamIsCutOffAndClosedAtTheDeadline", 20000, false, 1500}),
                         [](const ::testing::TestParamInfo<HelloCase>& info) { return std::string(info.param.name); });

} // namespace
