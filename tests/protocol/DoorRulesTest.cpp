#include <QPointer>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "HostHarness.h"
#include "protocol/LineAllowance.h"
#include "protocol/LineCodec.h"
#include "protocol/pSocket.h"

using namespace hostharness;
using namespace znkGlobals;

// The rules of the host's door one at a time, each in the smallest room that shows it.

namespace {

// A host whose door judges by a clock the test moves on, and whose table says how many arrivals
// it took in each pass. What a test wants done between the table's take of an arrival and its
// reading of what the arrival said goes in `afterTake`: it runs once, after the next pass that
// takes one.
class RulesServer : public cServer
{
public:
    explicit RulesServer(const std::atomic<qint64>& ahead)
        : cServer(nullptr, [&ahead] { return LineAllowance::NowMs() + ahead.load(); })
    {
    }

    cSocket* Event_AddSocket(qintptr descriptor) override
    {
        if (thisPass++ == 0) {
            // Posted before the socket made below posts its first call, so this runs after the
            // pass and before the table reads anything of the arrivals it took.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    passes.push_back(std::exchange(thisPass, 0));
                    if (const std::function<void()> then = std::exchange(afterTake, nullptr))
                        then();
                },
                Qt::QueuedConnection);
        }
        return cServer::Event_AddSocket(descriptor);
    }

    std::vector<int> passes;
    int thisPass = 0;
    std::function<void()> afterTake;
};

class DoorRules : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        server->Stop();
        delete server;
        rules = new RulesServer(ahead);
        server = rules;
        HostSocket = server;
        server->Start(0);
        ASSERT_TRUE(server->IsListening());
        port = server->Port();
    }

    void TearDown() override
    {
        for (const int fd : m_raw)
            ::close(fd);
        // A bridge relays only while online.
        isOnline = false;
        HostTest::TearDown();
    }

    // A connection from `source` made with the table's loop held; -1 if it cannot be made.
    int RawFrom(const QString& source)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(QHostAddress(source).toIPv4Address());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        m_raw.push_back(fd);
        return fd;
    }

    static bool SendLine(int fd, const QString& line)
    {
        const QByteArray bytes = LineCodec().Roll(line) + '\r';
        return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // The host has closed a raw connection (anything it said before is passed over).
    static bool ClosedByHost(int fd)
    {
        char sink[256];
        ssize_t n;
        while ((n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT)) > 0) {
        }
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // Moves the door's clock on.
    void Later(qint64 ms) { ahead += ms; }

    // A peer of another machine, saying nothing until told.
    std::unique_ptr<Peer> From(const QString& address) { return PeerFrom(address, port); }

    std::atomic<qint64> ahead{0};
    RulesServer* rules = nullptr;

private:
    std::vector<int> m_raw;
};

// Long enough that the real time a test takes never ends a grace or a deadline; the door's clock
// is moved past them instead.
constexpr int kLong = 600000;
constexpr int kLonger = 10000000;

// Our robots and bridges come from this machine's address, but their connects are never charged to
// it: a second copy of the program on this machine joins however often the host's robots came.
TEST_F(DoorRules, OurOwnLinksAreNotChargedToThisMachinesConnects)
{
    server->SetConnectTerms({{{2, kLong}, {2, kLong}, {2, kLong}}});
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        Peer robot;
        ASSERT_TRUE(robot.OpenOwn(port, *server));
        const QString name = QStringLiteral("AutoPlayer%1").arg(r);
        robot.JoinRobot(name);
        ASSERT_TRUE(WaitUntil([&] { return server->Get(name) != nullptr; }));
        robot.sock.Disconnect();
        ASSERT_TRUE(WaitUntil([&] { return server->Get(name) == nullptr; }));
    }
    Peer ann;
    ASSERT_TRUE(ann.Open(port));
    ASSERT_TRUE(ann.JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
}

// A robot takes no waiting place, so a room whose every place is young never keeps it out; a
// bridge takes one for the player it relays, and is refused as that player would be.
TEST_F(DoorRules, ARobotTakesNoPlaceAndABridgeTakesOne)
{
    server->WaitingPlaces = 1;
    server->PlaceGrace = kLong;
    server->JoinDeadline = kLong;
    auto silent = From(QStringLiteral("127.0.14.1"));
    ASSERT_TRUE(silent);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 1; }));
    Peer robot;
    ASSERT_TRUE(robot.OpenOwn(port, *server));
    robot.JoinRobot(QStringLiteral("AutoPlayer1"));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("AutoPlayer1")) != nullptr; }));
    QStringList heard;
    QPointer<pSocket> bridge = OwnBridge(*server, port, QStringLiteral("Remo"), QStringLiteral("203.0.113.9"), heard);
    EXPECT_TRUE(WaitUntil([&] { return !bridge || !bridge->IsConnected(); }));
    EXPECT_EQ(server->WaitingFrom(QStringLiteral("203.0.113.9")), 0);
    EXPECT_FALSE(silent->closed);
    EXPECT_EQ(server->WaitingCount(), 1);
}

// Whether a newcomer may take a young silent place of a holder of two depends on what its own
// address did lately: one whose last connection went without identifying churns, and takes none.
TEST_F(DoorRules, OnlyANewcomerWhoseAddressHasNotChurnedTakesAYoungPlace)
{
    server->WaitingPlaces = 2;
    server->PlaceGrace = kLong;
    server->JoinDeadline = kLong;
    const struct
    {
        const char* what;
        std::function<void(const QString& address)> before;
        bool takes;
    } cases[] = {
        {"never seen", [](const QString&) {}, true},
        {"its last connection went silent",
         [&](const QString& address) {
             auto p = From(address);
             ASSERT_TRUE(p);
             ASSERT_TRUE(WaitUntil([&] { return server->WaitingFrom(address) == 1; }));
             p->sock.Close();
             ASSERT_TRUE(WaitUntil([&] { return server->WaitingFrom(address) == 0; }));
         },
         false},
        {"its last connection said what no table takes",
         [&](const QString& address) {
             auto p = From(address);
             ASSERT_TRUE(p);
             p->SendRaw("hello\r");
             ASSERT_TRUE(p->WaitClosed());
         },
         false},
        {"its last connection joined and left",
         [&](const QString& address) {
             auto p = From(address);
             ASSERT_TRUE(p && p->JoinCurrent(QStringLiteral("Ned")));
             ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ned")) != nullptr; }));
             p->sock.Disconnect();
             ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ned")) == nullptr; }));
         },
         true},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++k;
        const QString holder = QStringLiteral("127.0.15.%1").arg(10 * k + 1);
        const QString newcomer = QStringLiteral("127.0.15.%1").arg(10 * k + 2);
        c.before(newcomer);
        ASSERT_FALSE(HasFatalFailure());
        auto first = From(holder);
        auto second = From(holder);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingFrom(holder) == 2; }));
        auto n = From(newcomer);
        ASSERT_TRUE(n);
        if (c.takes) {
            EXPECT_TRUE(first->WaitClosed());
            EXPECT_TRUE(WaitUntil([&] { return server->WaitingFrom(newcomer) == 1; }));
            EXPECT_FALSE(second->closed);
        } else {
            EXPECT_TRUE(n->WaitClosed());
            EXPECT_TRUE(n->errs.isEmpty());
            EXPECT_EQ(server->WaitingFrom(holder), 2);
            EXPECT_FALSE(first->closed || second->closed);
        }
        first.reset();
        second.reset();
        n.reset();
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }));
    }
}

// The table's take of an arrival starts its grace afresh: a table slow to take it costs the player
// nothing, even to a newcomer that comes before the table has read what it said.
TEST_F(DoorRules, TheTablesTakeStartsAPlacesGraceAfresh)
{
    server->WaitingPlaces = 1;
    server->PlaceGrace = kLong;
    server->JoinDeadline = kLonger;
    const int ann = RawFrom(QStringLiteral("127.0.16.1"));
    ASSERT_GE(ann, 0);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 1; }));
    Later(2 * kLong);
    ASSERT_TRUE(server->AdmitsNewcomers());
    // The door hands the hello over, its place young again: the table is held meanwhile.
    ASSERT_TRUE(SendLine(ann, GameLine::Usr2(QStringLiteral("Ann"))));
    ASSERT_TRUE(HoldUntil([&] { return !server->AdmitsNewcomers(); }));
    // The table comes to it long after.
    Later(2 * kLong);
    ASSERT_TRUE(server->AdmitsNewcomers());
    bool admitted = true;
    int held = 0;
    bool refused = false;
    rules->afterTake = [&] {
        admitted = server->AdmitsNewcomers();
        const int bob = RawFrom(QStringLiteral("127.0.16.2"));
        ASSERT_GE(bob, 0);
        ASSERT_TRUE(HoldUntil([&] {
            return server->WaitingFrom(QStringLiteral("127.0.16.2")) == 1 || ClosedByHost(bob);
        }));
        refused = ClosedByHost(bob);
        held = server->WaitingFrom(QStringLiteral("127.0.16.1"));
    };
    ASSERT_TRUE(WaitUntil([&] { return !rules->afterTake; }));
    EXPECT_FALSE(admitted);
    EXPECT_TRUE(refused);
    EXPECT_EQ(held, 1);
}

// Each step a place takes ranks it: the table's answer above a first line the table has only
// taken, so a newcomer takes the place of the player who has not been answered yet, however much
// older the answered one is.
TEST_F(DoorRules, AnAnsweredPlaceOutlastsOneTheTableHasOnlyTaken)
{
    server->WaitingPlaces = 2;
    server->PlaceGrace = 0;
    server->JoinDeadline = kLong;
    auto ann = From(QStringLiteral("127.0.17.1"));
    ASSERT_TRUE(ann);
    ann->Hello(QStringLiteral("Ann"));
    ASSERT_TRUE(ann->WaitFor(GameLine::Chat(GameLine::Connected())));
    auto bob = From(QStringLiteral("127.0.17.2"));
    ASSERT_TRUE(bob);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 2; }));
    int annHeld = -1;
    int bobHeld = -1;
    rules->afterTake = [&] {
        const int cy = RawFrom(QStringLiteral("127.0.17.3"));
        ASSERT_GE(cy, 0);
        ASSERT_TRUE(HoldUntil([&] { return server->WaitingFrom(QStringLiteral("127.0.17.3")) == 1; }));
        annHeld = server->WaitingFrom(QStringLiteral("127.0.17.1"));
        bobHeld = server->WaitingFrom(QStringLiteral("127.0.17.2"));
    };
    bob->Hello(QStringLiteral("Bob"));
    ASSERT_TRUE(WaitUntil([&] { return !rules->afterTake; }));
    EXPECT_EQ(annHeld, 1);
    EXPECT_EQ(bobHeld, 0);
    // The one answered goes on to join; the other is let go.
    EXPECT_TRUE(bob->WaitClosed());
    ann->lines.clear();
    ann->SendUsr3(QStringLiteral("Ann"), QStringLiteral("27"));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
}

// However many arrivals wait, the table takes 32 of them in one pass and the rest in the next,
// so the players' lines are read between.
TEST_F(DoorRules, TheTableTakesAtMost32ArrivalsAPass)
{
    const int arrivals = 40;
    server->WaitingPlaces = arrivals;
    server->PlaceGrace = kLong;
    server->JoinDeadline = kLonger;
    std::vector<int> fds;
    for (int k = 1; k <= arrivals; ++k) {
        fds.push_back(RawFrom(QStringLiteral("127.0.18.%1").arg(k)));
        ASSERT_GE(fds.back(), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == arrivals; }));
    // Every place old: the first to give way is young again only once the last hello is handed.
    Later(2 * kLong);
    ASSERT_TRUE(server->AdmitsNewcomers());
    for (int k = 0; k < arrivals; ++k)
        ASSERT_TRUE(SendLine(fds[size_t(k)], GameLine::Usr2(QStringLiteral("P%1").arg(k))));
    ASSERT_TRUE(HoldUntil([&] { return !server->AdmitsNewcomers(); }));
    ASSERT_TRUE(WaitUntil([&] { return rules->passes.size() >= 2; }));
    EXPECT_EQ(rules->passes, (std::vector<int>{32, arrivals - 32}));
}

// A player banned from the seat menu is answered at the door when it comes back: the table never
// sees it again.
TEST_F(DoorRules, APlayerBannedFromTheSeatMenuIsAnsweredAtTheDoor)
{
    const QString home = QStringLiteral("127.0.19.1");
    auto ann = From(home);
    ASSERT_TRUE(ann && ann->JoinCurrent(QStringLiteral("Ann")));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    server->Kill(QStringLiteral("Ann"), true);
    ASSERT_TRUE(ann->WaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[1].isEmpty(); }));
    const size_t passes = rules->passes.size();
    // It says nothing: only the door can answer it.
    auto again = From(home);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->WaitClosed());
    EXPECT_EQ(again->errs, QStringList{"*Banned by Host"});
    EXPECT_EQ(rules->passes.size(), passes);
}

// A player clicking Join at a full table is answered every time, and each answer gives its
// connect back, within what its address may get back: with 4 connects and as many given back
// (an answer counting twice), 6 in a row are answered and the 7th closed unanswered.
TEST_F(DoorRules, AFullTableAnsweredAtTheDoorGivesTheConnectBack)
{
    server->SetConnectTerms({{{4, kLong}, {4, kLong}, {4, kLong}}});
    MaxUsers = 0;
    server->PublishFull();
    const QString home = QStringLiteral("127.0.20.1");
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        auto p = From(home);
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->WaitClosed());
        EXPECT_EQ(p->errs, k <= 6 ? QStringList{"*Game Full"} : QStringList{});
    }
    EXPECT_TRUE(rules->passes.empty());
}

} // namespace
