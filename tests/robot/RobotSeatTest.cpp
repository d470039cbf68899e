/*
 * Runs the robots' AutoSocket links first against the real host server on the harness port, then
 * robot 0 alone against a scripted QTcpServer peer. The scripted peer reads the identification,
 * optionally seeds its end of the link with the keys that line carries, and records each line the
 * robot handles, with the robot's queue and timer state at that moment. Tests send host lines and
 * wait until they are handled, then check the queued moves, the timer ticks, the chat, the beeps,
 * the sounds and disconnection. Globals and timer settings changed here are reset in TearDown or
 * at the end of the test.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include "assets/Assets.h"
#include "protocol/HostHarness.h"
#include "robot/AutoSocket.h"
#include "robot/Speech.h"

namespace {

using hostharness::Peer;
using hostharness::WaitUntil;

// Registers itself as the Speech sink for its lifetime and records each text instead of speaking
// it.
struct RecordingSpeech : Speech
{
    RecordingSpeech() { Speech::Set(this); }
    ~RecordingSpeech() override { Speech::Set(nullptr); }
    void Say(const QString& text) override { said << text; }
    QStringList said;
};

// The robots against the real host server on a free loopback port.
class RobotSeat : public hostharness::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        for (int r = 0; r < Game::Robots; ++r)
            game->AutoPlayer(r)->SetPort(port);
    }
    // Each robot's link is closed and its timer stopped and set back to 1000 ms, so intervals
    // shortened or lengthened by a test do not carry into the next.
    void TearDown() override
    {
        for (int r = 0; r < Game::Robots; ++r) {
            game->AutoPlayer(r)->Close();
            game->AutoTimer(r)->stop();
            game->AutoTimer(r)->setInterval(1000);
        }
        HostTest::TearDown();
    }
    AutoSocket* Robot(int r) { return game->AutoPlayer(r); }
};

TEST_F(RobotSeat, AddAutoPlayerSeatsTheRobotsInTurn)
{
    for (int r = 0; r < Game::Robots; ++r) {
        const QString name = QStringLiteral("AutoPlayer%1").arg(r + 1);
        ASSERT_TRUE(game->AddAuto_Action());
        // Each call seats the next robot, name AutoPlayerN at seat N, and the server must know it
        // too before the next call.
        ASSERT_TRUE(WaitUntil([&] { return znkGlobals::SeatOf(name) == r + 1 && server->Get(name); })) << r;
        EXPECT_EQ(Robot(r)->uName, name);
    }
    // All three connected: nothing more happens.
    game->AddAuto_Action();
    // A fourth call adds no link: the count stays at 3 for 150 ms.
    EXPECT_TRUE(testsupport::NeverWithin([&] { return server->cSocks.size() != 3; }, 150));
    EXPECT_EQ(server->cSocks.size(), 3);
    EXPECT_EQ(znkGlobals::PlayerCount(), 4);
}

TEST_F(RobotSeat, RefusedRobotSaysSoInTheChatAndItsPlaceIsFreeAgain)
{
    // Room for a single user, so the second robot is refused.
    znkGlobals::MaxUsers = 1;
    game->AddAuto_Action();
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("AutoPlayer1")) != nullptr; }));
    const int beeps = platform.beeps;
    game->AddAuto_Action();
    ASSERT_TRUE(WaitUntil([&] { return Chat().contains(QStringLiteral("*Game Full - AutoPlayer2")); }));
    // The refusal is reported once, with a beep, and the refused robot queues nothing.
    EXPECT_EQ(Chat().count(QStringLiteral("*Game Full")), 1);
    EXPECT_GT(platform.beeps, beeps);
    ASSERT_TRUE(WaitUntil([&] { return !Robot(1)->IsConnected(); }));
    EXPECT_TRUE(Robot(1)->AutoSend.isEmpty());

    znkGlobals::MaxUsers = 4;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Robot(1)->Socket()->state() == QAbstractSocket::UnconnectedState; }));
    game->AddAuto_Action();
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("AutoPlayer2")) != nullptr; }));
}

// ---- One robot against a scripted host ------------------------------------------------

class ScriptedHost : public RobotSeat
{
protected:
    void SetUp() override
    {
        RobotSeat::SetUp();
        // Port 0 takes any free port. Robot 0 then connects here rather than to the real server.
        ASSERT_TRUE(listener.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        Robot(0)->SetPort(listener.serverPort());
    }
    void TearDown() override
    {
        // The peer goes first. Because it is the context object of the CmdReceived connection made
        // in Connect, that connection goes with it.
        host.reset();
        RobotSeat::TearDown();
    }

    // The robot connects and identifies itself; the host's end takes up the link's keys.
    void Connect(bool seedHostEnd = true)
    {
        game->AddAuto_Action();
        ASSERT_TRUE(WaitUntil([&] { return listener.hasPendingConnections(); }));
        host = std::make_unique<Peer>(listener.nextPendingConnection());
        ASSERT_TRUE(host->WaitLines(1));
        // The robot's first line is its identification. Its fourth field holds the keys that seed
        // the host's end of the link.
        identification = host->Take().first();
        if (seedHostEnd)
            host->sock.SeedLink(identification.section(u'|', 3, 3));
        // Connected after the window's handler, so a line seen here has been handled; the moves
        // it planned are noted here too, before the robot's timer can send any of them.
        QObject::connect(Robot(0), &PlixSocket::CmdReceived, host.get(), [this](const QString& c, const QString& d) {
            received << c + d;
            planned = Robot(0)->AutoSend;
            ticking = game->AutoTimer(0)->isActive();
        });
    }

    // Sends a line and waits until the robot has handled it.
    bool Handled(const QString& line)
    {
        // Counting earlier copies makes the wait work when the same line is sent more than once.
        const qsizetype before = received.count(line);
        host->Send(line);
        return WaitUntil([&] { return received.count(line) > before; });
    }

    QTcpServer listener;
    std::unique_ptr<Peer> host;
    QString identification;
    QStringList received;
    // The robot's queue, and whether its timer ran, as the last line handled left them.
    QStringList planned;
    bool ticking = false;
};

TEST_F(ScriptedHost, IdentificationLineNamesTheRobotAndCarriesTheGamesPassword)
{
    znkGlobals::HostPassword = QStringLiteral("s3cret");
    Connect();
    // The form: Usr3, the robot's name, ten digits, 0, two empty fields, then the password.
    static const QRegularExpression form(QStringLiteral("^\\|Usr3\\|AutoPlayer1\\|\\d{10}\\|0\\|\\|\\|s3cret$"));
    EXPECT_TRUE(form.match(identification).hasMatch()) << identification.toStdString();
    EXPECT_EQ(Robot(0)->HashType(), QStringLiteral("B"));
    EXPECT_TRUE(Robot(0)->Seeded());
}

TEST_F(ScriptedHost, QueuedMovesLeaveOnePerTickAndTheLastTickStopsTheTimer)
{
    Connect();
    QTimer* timer = game->AutoTimer(0);
    timer->setInterval(30);
    QSignalSpy ticks(timer, &QTimer::timeout);
    game->PtP = 50;
    // Dealing the hand plans nothing and leaves the timer off.
    ASSERT_TRUE(Handled(QStringLiteral("|Game|41|42|43|37|38|39|5|13|21|29|45")));
    EXPECT_FALSE(timer->isActive());
    ASSERT_TRUE(Handled(QStringLiteral("|Turn|AutoPlayer1")));
    EXPECT_EQ(planned, QStringList{"|Draw|"});
    EXPECT_TRUE(ticking);
    ASSERT_TRUE(host->WaitFor(QStringLiteral("|Draw|")));
    ASSERT_TRUE(WaitUntil([&] { return !timer->isActive(); }));
    // One tick sent the draw and, with the queue empty, stopped the timer.
    EXPECT_EQ(ticks.count(), 1);

    ASSERT_TRUE(Handled(QStringLiteral("|Deal|9|17")));
    // Planned at once, sent later: nothing has left with the handler.
    EXPECT_EQ(planned.size(), 3);
    ASSERT_TRUE(host->WaitFor(QStringLiteral("|DisC|5")));
    const QStringList moves = host->Take();
    EXPECT_EQ(moves.mid(moves.size() - 3), (QStringList{"|Book|AutoPlayer1|10|41|42|43", "|Book|AutoPlayer1|9|37|38|39",
                                                         "|DisC|5"}));
    ASSERT_TRUE(WaitUntil([&] { return !timer->isActive(); }));
    EXPECT_EQ(ticks.count(), 4);
}

TEST_F(ScriptedHost, HostLinesDoNotRestartARunningTimer)
{
    Connect();
    QTimer* timer = game->AutoTimer(0);
    timer->setInterval(60000);
    ASSERT_TRUE(Handled(QStringLiteral("|Turn|AutoPlayer1")));
    ASSERT_TRUE(timer->isActive());
    // Waits until the timer has measurably run, so a restart would show as a larger remaining
    // time.
    ASSERT_TRUE(WaitUntil([&] { return timer->remainingTime() < 59900; }));
    const int left = timer->remainingTime();
    ASSERT_TRUE(Handled(QStringLiteral("|Book|AutoPlayer1|5|21|22|23")));
    ASSERT_TRUE(Handled(QStringLiteral("|Host|Carol|3 Cards")));
    EXPECT_LE(timer->remainingTime(), left);
}

TEST_F(ScriptedHost, EmptyDataChangesNothing)
{
    Connect();
    // A turn with no player named queues no move and starts no timer.
    ASSERT_TRUE(Handled(QStringLiteral("|Turn|")));
    EXPECT_TRUE(Robot(0)->AutoSend.isEmpty());
    EXPECT_FALSE(game->AutoTimer(0)->isActive());
}

TEST_F(ScriptedHost, PartnerChatIsAnsweredAtOnceAndSpokenOnlyForTheHostWithSoundOn)
{
    RecordingSpeech speech;
    znkGlobals::Partners = true;
    znkGlobals::RoundOn = true;
    Connect();
    game->AutoTimer(0)->setInterval(60000);
    host->Send(QStringLiteral("|Chat|[Hosty] good bot"));
    ASSERT_TRUE(host->WaitFor(QStringLiteral("|Chat|Thanks!")));
    // Chat replies go out directly, not through the move timer.
    EXPECT_FALSE(game->AutoTimer(0)->isActive());

    znkGlobals::SndOn = false;
    host->Send(QStringLiteral("|Chat|[Hosty] Somebody set up us the bomb"));
    ASSERT_TRUE(host->WaitFor(QStringLiteral("|Chat|All your Book are belong to us!")));
    EXPECT_TRUE(speech.said.isEmpty());

    znkGlobals::SndOn = true;
    host->Take();
    host->Send(QStringLiteral("|Chat|[Hosty] Somebody set up us the bomb"));
    ASSERT_TRUE(host->WaitFor(QStringLiteral("|Chat|All your Book are belong to us!")));
    EXPECT_EQ(speech.said, QStringList{"All your base are belong to us!"});
    host->Send(QStringLiteral("|Chat|[Hosty] more cowbell, bot"));
    ASSERT_TRUE(host->WaitFor(QStringLiteral("|Chat|Ok, I'll really try to explore the board this time.")));
    EXPECT_EQ(std::count(platform.sounds.begin(), platform.sounds.end(), Assets::Cowbell()), 1);
    // These globals are shared with later tests, so they are set back here.
    znkGlobals::SndOn = false;
    znkGlobals::RoundOn = false;
}

TEST_F(ScriptedHost, LineThatDoesNotUnscrambleIsReportedWithTheRobotsNumber)
{
    // The host's end keeps the wrong keys: the robot cannot read what it sends.
    Connect(false);
    const int beeps = platform.beeps;
    // Now and then one line under the wrong keys still reads as characters the link carries;
    // three in a row do not.
    for (int k = 0; k < 3; ++k)
        host->Send(QStringLiteral("|Turn|AutoPlayer1"));
    // Three lines the robot cannot read are reported in the chat with its name, with a beep, and
    // no move is queued.
    ASSERT_TRUE(WaitUntil([&] { return Chat().contains(QStringLiteral("Cod - AutoPlayer1")); }));
    EXPECT_GT(platform.beeps, beeps);
    EXPECT_TRUE(Robot(0)->AutoSend.isEmpty());
}

TEST_F(ScriptedHost, LosingTheLinkDropsTheMovesNotYetSent)
{
    Connect();
    game->AutoTimer(0)->setInterval(60000);
    ASSERT_TRUE(Handled(QStringLiteral("|Turn|AutoPlayer1")));
    ASSERT_TRUE(game->AutoTimer(0)->isActive());
    QSignalSpy lost(Robot(0), &PlixSocket::Disconnected);
    host->sock.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return lost.count() > 0; }));
    // The draw queued for the turn is dropped and the timer stops with the link.
    EXPECT_TRUE(Robot(0)->AutoSend.isEmpty());
    EXPECT_FALSE(game->AutoTimer(0)->isActive());
}

TEST_F(ScriptedHost, GameInPlayMakesTheRobotLeave)
{
    Connect();
    host->Send(QStringLiteral("|Game|On|Carol"));
    // Whatever follows "On", the robot closes its link.
    EXPECT_TRUE(host->WaitClosed());
    EXPECT_TRUE(WaitUntil([&] { return !Robot(0)->IsConnected(); }));
}

TEST_F(ScriptedHost, PartnersGameWithTheRobotAwayFromItsSeatMakesItLeave)
{
    znkGlobals::Partners = true;
    Connect();
    // The robot's name is in no seat of this list, so the start of a partners game makes it leave.
    znkGlobals::PlayerList = {QStringLiteral("Hosty"), QStringLiteral("Bob"), QStringLiteral("Carol"), QStringLiteral("Dave")};
    host->Send(QStringLiteral("|Game|Start"));
    EXPECT_TRUE(host->WaitClosed());
}

} // namespace
