#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HostHarness.h"
#include "protocol/FirstLine.h"
#include "protocol/LineCodec.h"
#include "protocol/LineSplitter.h"
#include "protocol/pSocket.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// A host whose table counts every connection its door hands over.
class CountingServer : public cServer
{
public:
    cSocket* Event_AddSocket(qintptr descriptor) override
    {
        ++made;
        return cServer::Event_AddSocket(descriptor);
    }
    int made = 0;
};

class HostDoorTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // The same host, counting.
        server->Stop();
        delete server;
        counting = new CountingServer();
        server = counting;
        HostSocket = server;
        server->Start(0);
        ASSERT_TRUE(server->IsListening());
        port = server->Port();
    }

    // A peer of another machine that says nothing until told.
    std::unique_ptr<Peer> From(const QString& address) { return PeerFrom(address, port); }

    // The host's listener as a raw address.
    sockaddr_in Loopback() const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return to;
    }

    // A raw connection from `source` (host order), made in the listener's queue; -1 if not.
    int RawFrom(quint32 source) const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source);
        const sockaddr_in to = Loopback();
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        return fd;
    }

    // Has the door rest its listener for `ms` as after a failed accept, so what connects meanwhile
    // waits in the listener's queue, taken all at once after.
    bool RestTheListener(int ms)
    {
        server->AcceptPause = ms;
        QCoreApplication::processEvents();
        QSignalSpy failed(server, &cServer::AcceptError);
        m_trigger = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_trigger < 0)
            return false;
        // Every descriptor number below the limit is taken: the door cannot accept the trigger.
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        if (lowestFree < 0)
            return false;
        ::close(lowestFree);
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = rlim_t(lowestFree);
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return false;
        const auto lift = QObject::connect(server, &cServer::AcceptError, server, [&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
        const sockaddr_in to = Loopback();
        ::connect(m_trigger, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const bool rested = failed.wait(kWait);
        QObject::disconnect(lift);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        return rested;
    }

    void TearDown() override
    {
        if (m_trigger >= 0)
            ::close(m_trigger);
        HostTest::TearDown();
    }

    CountingServer* counting = nullptr;

private:
    int m_trigger = -1;
};

// What no table takes before the join is answered at the door, and the table never sees it.
TEST_F(HostDoorTest, AFirstLineNoTableTakesIsAnsweredAtTheDoor)
{
    const QString version = QStringLiteral("*This Host requires ZNK v27");
    LineCodec codec;
    const struct
    {
        const char* what;
        QByteArray bytes;
        QStringList errs;
        bool banned;
    } cases[] = {
        {"a relayed player's announcement from another machine",
         codec.Roll(GameLine::Prxy(QStringLiteral("0704213005"), QStringLiteral("B"))) + '\r', {version}, false},
        {"chat before identifying", LineCodec().Roll(QStringLiteral("|Chat|hello")) + '\r', {version}, false},
        {"a clear line of no known kind", "hello\r", {}, false},
        {"an error line", "Err:*nonsense\r", {}, false},
        {"a first line past its bound", QByteArray(FirstLine::MaxBytes + 1, 'x'), {}, true},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString address = QStringLiteral("127.0.6.%1").arg(++k);
        auto peer = From(address);
        ASSERT_TRUE(peer);
        peer->SendRaw(c.bytes);
        EXPECT_TRUE(peer->WaitClosed());
        EXPECT_EQ(peer->errs, c.errs);
        EXPECT_EQ(server->Banned(address), c.banned);
    }
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Error: Data Flood from IP: 127.0.6.5")));
    // A banned address is answered at the connect, before it says anything.
    auto again = From(QStringLiteral("127.0.6.5"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->WaitClosed());
    EXPECT_EQ(again->errs, QStringList{"*Banned by Host"});
    EXPECT_EQ(counting->made, 0);
    // An identification is the table's.
    auto ann = From(QStringLiteral("127.0.6.10"));
    ASSERT_TRUE(ann && ann->JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    EXPECT_EQ(counting->made, 1);
}

// Each ban reaches the door as it is given and adds to the ones before it: the host's own, a
// flood the door closed, and one from a connection the table held (answered, then a line longer
// than any). Each address is then answered at the connect; the one next door is not.
TEST_F(HostDoorTest, EveryBanReachesTheDoorBesideTheOnesBefore)
{
    server->JoinDeadline = 60000;
    server->Ban(QStringLiteral("127.0.7.1"));
    auto atDoor = From(QStringLiteral("127.0.7.2"));
    ASSERT_TRUE(atDoor);
    atDoor->SendRaw(QByteArray(FirstLine::MaxBytes + 1, 'x'));
    EXPECT_TRUE(atDoor->WaitClosed());
    auto atTable = From(QStringLiteral("127.0.7.3"));
    ASSERT_TRUE(atTable);
    atTable->Hello(QStringLiteral("Tab"));
    ASSERT_TRUE(atTable->WaitLines(1));
    atTable->SendRaw(QByteArray(LineSplitter::FloodLimit + 1, 'x'));
    EXPECT_TRUE(atTable->WaitClosed());
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Error: Data Flood from IP: 127.0.7.3")));
    for (const char* address : {"127.0.7.1", "127.0.7.2", "127.0.7.3"}) {
        SCOPED_TRACE(address);
        auto again = From(QString::fromLatin1(address));
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->WaitClosed());
        EXPECT_EQ(again->errs, QStringList{"*Banned by Host"});
    }
    auto next = From(QStringLiteral("127.0.7.4"));
    ASSERT_TRUE(next);
    next->Hello(QStringLiteral("Nex"));
    ASSERT_TRUE(next->WaitLines(1));
    EXPECT_EQ(next->lines.first(), GameLine::Chat(GameLine::Connected()));
    EXPECT_TRUE(next->errs.isEmpty());
}

// The door keeps the deadline of what it holds: silence, or half a line, from another machine.
TEST_F(HostDoorTest, APeerOfAnotherMachineThatNeverFinishesALineIsClosedAtTheDeadline)
{
    server->JoinDeadline = 300;
    auto silent = From(QStringLiteral("127.0.6.20"));
    auto half = From(QStringLiteral("127.0.6.21"));
    ASSERT_TRUE(silent && half);
    const QByteArray hello = LineCodec().Roll(GameLine::Usr2(QStringLiteral("Ann")));
    half->SendRaw(hello.left(hello.size() / 2));
    EXPECT_TRUE(silent->WaitClosed());
    EXPECT_TRUE(half->WaitClosed());
    EXPECT_TRUE(silent->errs.isEmpty() && half->errs.isEmpty());
    EXPECT_EQ(server->WaitingCount(), 0);
    EXPECT_EQ(counting->made, 0);
}

// The first hello starts the deadline afresh, once, however late in it the hello came.
TEST_F(HostDoorTest, TheFirstHelloStartsTheWholeDeadlineAgain)
{
    const int deadline = 2000;
    server->JoinDeadline = deadline;
    auto ann = From(QStringLiteral("127.0.6.30"));
    ASSERT_TRUE(ann);
    Away(deadline * 6 / 10);
    ann->Hello(QStringLiteral("Ann"));
    ASSERT_TRUE(ann->WaitLines(1));
    ASSERT_EQ(ann->lines.first(), GameLine::Chat(GameLine::Connected()));
    // Past the deadline counted from the connect, well within the one counted from the hello.
    Away(deadline * 6 / 10);
    ASSERT_FALSE(ann->closed);
    ann->lines.clear();
    ann->SendUsr3(QStringLiteral("Ann"), QStringLiteral("27"));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
}

// A place younger than the grace is never given up for a newcomer: the newcomer is closed.
TEST_F(HostDoorTest, ANewcomerIsClosedWhileEveryPlaceIsInItsGrace)
{
    server->WaitingPlaces = 2;
    server->PlaceGrace = 60000;
    server->JoinDeadline = 60000;
    auto a = From(QStringLiteral("127.0.6.40"));
    auto b = From(QStringLiteral("127.0.6.41"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 2; }));
    auto c = From(QStringLiteral("127.0.6.42"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->WaitClosed());
    EXPECT_FALSE(a->closed || b->closed);
    EXPECT_EQ(server->WaitingCount(), 2);
}

// A holder just pushed out takes only a free place for the grace: coming straight back, it does
// not push out the next oldest in turn.
TEST_F(HostDoorTest, AHolderJustPushedOutTakesOnlyAFreePlace)
{
    const int grace = 1500;
    server->WaitingPlaces = 2;
    server->PlaceGrace = grace;
    server->JoinDeadline = 60000;
    auto a = From(QStringLiteral("127.0.6.50"));
    auto b = From(QStringLiteral("127.0.6.51"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 2; }));
    Away(grace);
    // Both are out of their grace: a newcomer pushes out the oldest.
    auto c = From(QStringLiteral("127.0.6.52"));
    ASSERT_TRUE(c);
    ASSERT_TRUE(a->WaitClosed());
    auto back = From(QStringLiteral("127.0.6.50"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->WaitClosed());
    EXPECT_FALSE(b->closed || c->closed);
}

// One of our own links that has spoken outlasts the silent places of others, oldest as it is.
TEST_F(HostDoorTest, OurOwnLinkThatHasSpokenOutlastsSilentNewcomers)
{
    server->WaitingPlaces = 2;
    server->PlaceGrace = 0;
    server->JoinDeadline = 60000;
    QStringList heard;
    QPointer<pSocket> bridge = OwnBridge(*server, port, QStringLiteral("Remo"), QStringLiteral("203.0.113.7"), heard);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingFrom(QStringLiteral("203.0.113.7")) == 1; }));
    std::vector<std::unique_ptr<Peer>> silent;
    for (int k = 0; k < 4; ++k) {
        silent.push_back(From(QStringLiteral("127.0.6.%1").arg(60 + k)));
        ASSERT_TRUE(silent.back());
    }
    ASSERT_TRUE(silent[2]->WaitClosed());
    ASSERT_TRUE(bridge && bridge->IsConnected());
    bridge->Send(GameLine::Usr2(QStringLiteral("Remo")));
    EXPECT_TRUE(WaitUntil([&] { return heard.contains(GameLine::Chat(GameLine::Connected())); }));
    isOnline = false;
}

// Connections of this machine other than our own links are one holder among the others: a
// handful of places and a connect allowance. Our own links are never counted against it.
TEST_F(HostDoorTest, ThisMachineIsOneHolderAndOurOwnLinksAreNeverRefused)
{
    server->JoinDeadline = 60000;
    std::vector<std::unique_ptr<QTcpSocket>> local;
    for (int k = 0; k < 4 * cServer::ConnectTerms[0].burst; ++k) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(s->waitForConnected(kWait));
        local.push_back(std::move(s));
    }
    const auto open = [&] {
        return std::count_if(local.begin(), local.end(), [](const auto& s) {
            s->waitForReadyRead(0);
            return s->state() == QAbstractSocket::ConnectedState;
        });
    };
    ASSERT_TRUE(WaitUntil([&] { return open() == cServer::MaxWaitingPerAddress; }));
    EXPECT_EQ(server->WaitingFrom(QStringLiteral("127.0.0.1")), cServer::MaxWaitingPerAddress);
    // Its allowance spent too, our own links still come in, one after the other.
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        Peer robot;
        ASSERT_TRUE(robot.OpenOwn(port, *server));
        const QString name = QStringLiteral("AutoPlayer%1").arg(r);
        robot.JoinRobot(name);
        EXPECT_TRUE(WaitUntil([&] { return server->Get(name) != nullptr; }));
        robot.sock.Disconnect();
        ASSERT_TRUE(WaitUntil([&] { return server->Get(name) == nullptr; }));
    }
}

// Connects reset before the door takes them still come with their address, and are judged by
// it: charged to it, never taken for this machine's, never handed to the table.
TEST_F(HostDoorTest, AConnectResetBeforeTheDoorTakesItIsJudgedByItsAddress)
{
    ASSERT_TRUE(RestTheListener(3000));
    const int resets = 4 * cServer::ConnectTerms[0].burst;
    for (int k = 0; k < resets; ++k) {
        const int fd = RawFrom(0x7F000701);   // 127.0.7.1
        ASSERT_GE(fd, 0);
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }
    // Taken after them, once the listener is back.
    auto ann = From(QStringLiteral("127.0.7.2"));
    ASSERT_TRUE(ann && ann->JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }, kStreamWait));
    EXPECT_EQ(counting->made, 1);
    // Their address has spent its allowance on them.
    auto again = From(QStringLiteral("127.0.7.1"));
    ASSERT_TRUE(again);
    again->Hello(QStringLiteral("Bob"));
    EXPECT_TRUE(again->WaitClosed());
    EXPECT_TRUE(again->errs.isEmpty() && again->lines.isEmpty());
}

// The door takes a bounded number of connects before it turns to the connections it holds: a
// queue of hundreds at once never pushes out a player whose hello is already waiting behind them.
TEST_F(HostDoorTest, ABurstOfConnectsLetsThePlayerAheadOfItSpeakFirst)
{
    server->WaitingPlaces = 128;
    server->PlaceGrace = 0;           // whatever their age
    server->JoinDeadline = 60000;
    server->SetConnectTerms({});
    ASSERT_TRUE(RestTheListener(2000));
    const int player = RawFrom(0x7F000710);   // 127.0.7.16
    ASSERT_GE(player, 0);
    const QByteArray hello = LineCodec().Roll(GameLine::Usr2(QStringLiteral("Ann"))) + '\r';
    ASSERT_EQ(::send(player, hello.constData(), size_t(hello.size()), 0), hello.size());
    std::vector<int> crowd;
    for (int k = 0; k < 200; ++k) {
        crowd.push_back(RawFrom(0x7F000800 + quint32(k / 200) * 0x100 + quint32(k % 200) + 1));
        ASSERT_GE(crowd.back(), 0) << k;
    }
    // The host answers the hello: its place outlasted the burst.
    ::fcntl(player, F_SETFL, ::fcntl(player, F_GETFL) | O_NONBLOCK);
    QByteArray heard;
    const QDeadlineTimer deadline(kStreamWait);
    WaitUntil([&] {
        char buf[256];
        ssize_t n;
        while ((n = ::recv(player, buf, sizeof buf, 0)) > 0)
            heard.append(buf, n);
        return heard.contains('\r') || n == 0;
    }, kStreamWait);
    LineCodec codec;
    const LineCodec::Received r = codec.Receive(QByteArrayView(heard).first(std::max<qsizetype>(0, heard.indexOf('\r'))));
    EXPECT_EQ(r.cmd + r.data, GameLine::Chat(GameLine::Connected())) << heard.size() << " bytes heard";
    for (const int fd : crowd)
        ::close(fd);
    ::close(player);
}

// Hosting again gives no address a fresh allowance of connects.
TEST_F(HostDoorTest, TheConnectChargeOutlivesHostingAgain)
{
    const QString churner = QStringLiteral("127.0.7.30");
    // Closed by itself at once: each connect charged, nothing given back.
    for (int k = 0; k < cServer::ConnectTerms[0].burst; ++k) {
        auto p = From(churner);
        ASSERT_TRUE(p);
        p->sock.Close();
    }
    const auto refused = [&] {
        auto p = From(churner);
        if (!p)
            return false;
        p->Hello(QStringLiteral("Cy"));
        return p->WaitClosed() && p->lines.isEmpty() && p->errs.isEmpty();
    };
    ASSERT_TRUE(refused());
    server->Stop();
    server->Start(0);
    ASSERT_TRUE(server->IsListening());
    port = server->Port();
    isHost = true;
    EXPECT_TRUE(refused());
    // A fresh address is let in as before.
    auto ann = From(QStringLiteral("127.0.7.31"));
    ASSERT_TRUE(ann && ann->JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
}

// A player whose link dropped joins again at once, its hello reaching the host before the host
// has seen the drop: the lost connection's seat is the player's again, never "already exists".
TEST_F(HostDoorTest, APlayerJoiningAgainAtOnceIsSeatedBeforeTheHostSawTheDrop)
{
    const QString home = QStringLiteral("127.0.7.40");
    auto ann = From(home);
    ASSERT_TRUE(ann && ann->JoinCurrent(QStringLiteral("Ann")));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The drop and the new connection's hello, without the host's loop running between.
        ann->sock.Socket()->abort();
        auto* made = new QTcpSocket();
        ASSERT_TRUE(made->bind(QHostAddress(home), 0));
        made->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(made->waitForConnected(kWait));
        LineCodec codec;
        made->write(codec.Roll(GameLine::Usr2(QStringLiteral("Ann"))) + '\r');
        ASSERT_TRUE(made->waitForBytesWritten(kWait));
        // The host's loop held until the door has handed the hello over: the loop sees both at once.
        ASSERT_TRUE(HoldUntil([&] { return server->ArrivalsDue() == 1; }));
        ann = std::make_unique<Peer>(made);
        ASSERT_TRUE(WaitUntil([&] { return !ann->lines.isEmpty() || ann->closed; }));
        ASSERT_EQ(ann->lines.value(0), GameLine::Chat(GameLine::Connected())) << qPrintable(ann->errs.join(u' '));
        ann->lines.clear();
        const QString stamp = SeedStamp::Now();
        ann->SendRaw(codec.Roll(GameLine::Usr3(QStringLiteral("Ann"), stamp, QStringLiteral("27"))) + '\r');
        ann->sock.SeedLink(stamp);
        ASSERT_TRUE(WaitUntil([&] {
            const cSocket* seated = server->Get(QStringLiteral("Ann"));
            return seated && seated->RemoteAddress() == home && server->cSocks.size() == 1;
        }));
    }
}

} // namespace
