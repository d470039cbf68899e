#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/ConnectCrowd.h"
#include "support/LoopbackAddresses.h"
#include "HostHarness.h"
#include "protocol/AddressKey.h"
#include "protocol/LineCodec.h"
#include "loginwindow/Login.h"
#include "protocol/pSocket.h"
#include "support/SlowLink.h"
#include "support/Streamer.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

using HostLimits = HostTest;

// A peer that writes lines and never reads what the host sends back. Its receive buffer is
// small, so the host's replies pile up on the host's side.
class DeafPeer
{
public:
    // With `later`, the socket is made now and connects on Connect.
    explicit DeafPeer(int port, bool later = false) : m_port(port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 2048;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        if (!later)
            Connect();
    }
    void Connect()
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(m_port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Completes in the listener's backlog, without the host's event loop.
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~DeafPeer() { ::close(fd); }

    void Queue(const QString& text)
    {
        pending += codec.Roll(text);
        pending += '\r';
    }
    // Hands the kernel what it takes of the queued bytes now.
    void Push()
    {
        if (pending.isEmpty())
            return;
        const ssize_t n = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            pending.remove(0, n);
    }

    int fd = -1;
    bool connected = false;
    LineCodec codec;
    QByteArray pending;

private:
    int m_port;
};

// ---- One address holding silent connections

TEST_F(HostLimits, OneAddressHoldingSilentConnectionsCannotLockOtherPlayersOut)
{
    server->JoinDeadline = 60000;   // only the limit may close anything here
    server->SetConnectTerms({});   // nor its connects, which a test of their own charges
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int k = 0; k < 16; ++k) {
        auto s = std::make_unique<QTcpSocket>();
        ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(s->waitForConnected(kWait));
        silent.push_back(std::move(s));
    }
    const auto open = [&] {
        return std::count_if(silent.begin(), silent.end(),
                             [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    };
    // The extra ones are closed at once, without a word; the first few wait for their deadline.
    ASSERT_TRUE(WaitUntil([&] { return open() == cServer::MaxWaitingPerAddress; }));
    EXPECT_EQ(server->WaitingFrom(QStringLiteral("127.0.0.2")), cServer::MaxWaitingPerAddress);
    for (const auto& s : silent)
        EXPECT_TRUE(s->readAll().isEmpty());

    // A player from elsewhere joins meanwhile.
    auto ann = PeerFrom(QStringLiteral("127.0.0.3"), port);
    ASSERT_TRUE(ann);
    ASSERT_TRUE(ann->JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    EXPECT_EQ(PlayerList[1], QStringLiteral("Ann"));

    // The address gets room again as its waiting connections go.
    silent.front()->abort();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingFrom(QStringLiteral("127.0.0.2")) < cServer::MaxWaitingPerAddress; }));
    auto again = PeerFrom(QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->JoinCurrent(QStringLiteral("Bob")));
}

// ---- Many addresses holding idle connections

// Addresses 127.0.1.1, 127.0.1.2 ... (past 127.0.1.254, 127.3.x.y) that each keep a number of
// connections open and silent, opening a new one `again` ms after one is closed (or could not be
// made), until the crowd is dispersed.
class IdleCrowd : public QObject
{
public:
    IdleCrowd(int addresses, int each, int port, int again = 50) : m_port(port), m_again(again)
    {
        for (int a = 1; a <= addresses; ++a) {
            const QString source = a <= 254 ? QStringLiteral("127.0.1.%1").arg(a)
                                            : QStringLiteral("127.3.%1.%2").arg(a / 254).arg(1 + a % 254);
            for (int k = 0; k < each; ++k)
                m_due << source;
        }
        Pump();
    }
    ~IdleCrowd() override { m_done = true; }
    int opened = 0;

private:
    // A few connections under way at a time: a burst past the listener's backlog would only have
    // the kernel hold the rest back for seconds.
    void Pump()
    {
        while (m_connecting < 16 && !m_due.isEmpty())
            Open(m_due.takeFirst());
    }
    void Open(const QString& source)
    {
        // Bounded: a crowd that is never let in gives up at last.
        if (m_done || opened >= 20000)
            return;
        ++opened;
        ++m_connecting;
        auto* s = new QTcpSocket(this);
        const auto made = [this, s] {
            if (!s->property("made").toBool()) {
                s->setProperty("made", true);
                --m_connecting;
                Pump();
            }
        };
        QObject::connect(s, &QTcpSocket::connected, this, made);
        QObject::connect(s, &QTcpSocket::stateChanged, this, [this, s, source, made](QAbstractSocket::SocketState state) {
            if (state != QAbstractSocket::UnconnectedState)
                return;
            made();
            s->deleteLater();
            QTimer::singleShot(m_again, this, [this, source] {
                m_due << source;
                Pump();
            });
        });
        if (!s->bind(QHostAddress(source), 0)) {
            --m_connecting;
            s->deleteLater();
            return;
        }
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
    }
    int m_port;
    int m_again;
    int m_connecting = 0;
    QStringList m_due;
    bool m_done = false;
};

TEST_F(HostLimits, PlayersStillJoinWhileManyAddressesHoldIdleConnections)
{
    server->JoinDeadline = 60000;   // only the limits may close anything here
    server->WaitingPlaces = 16;     // a full room, reached with a few addresses
    server->SetConnectTerms({});   // the places alone: the crowd comes back as soon as it may
    for (const int addresses : {6, 12}) {
        SCOPED_TRACE(addresses);
        auto crowd = std::make_unique<IdleCrowd>(addresses, cServer::MaxWaitingPerAddress, port);
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == server->WaitingPlaces; }));
        const int attempts = 8;
        int joined = 0;
        for (int k = 0; k < attempts; ++k) {
            const QString name = QStringLiteral("Player%1").arg(k);
            auto player = PeerFrom(QStringLiteral("127.0.2.%1").arg(k + 1), port);
            if (!player || !player->JoinCurrent(name) || !WaitUntil([&] { return server->Get(name) != nullptr; }))
                continue;
            ++joined;
            player->sock.Disconnect();
            ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
        }
        EXPECT_GE(4 * joined, 3 * attempts) << joined << " of " << attempts;
        // The crowd still holds what it may.
        EXPECT_TRUE(WaitUntil([&] { return server->WaitingCount() == server->WaitingPlaces; })) << server->WaitingCount() << " waiting, " << crowd->opened << " opened";
        crowd.reset();
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }));
    }
}

TEST_F(HostLimits, ANewcomerAlwaysGetsAPlaceAndTheOldestOfTheBiggestHolderGivesWay)
{
    server->JoinDeadline = 60000;
    server->WaitingPlaces = 16;
    server->PlaceGrace = 0;   // which place gives way, whatever its age
    // Six addresses ask for 3 places each, in turn: 127.0.1.1's first connection is held[0].
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int a = 1; a <= 6; ++a) {
        for (int k = 0; k < 3; ++k) {
            auto s = std::make_unique<QTcpSocket>();
            ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(a)), 0));
            s->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
            ASSERT_TRUE(s->waitForConnected(kWait));
            held.push_back(std::move(s));
            ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == std::min<int>(int(held.size()), server->WaitingPlaces); }));
        }
    }
    const auto gone = [&] {
        std::vector<int> which;
        for (int k = 0; k < int(held.size()); ++k)
            which.push_back(k);
        std::erase_if(which, [&](int k) { return held[size_t(k)]->state() == QAbstractSocket::ConnectedState; });
        return which;
    };
    // The sixth's second connection takes the first's oldest place; its third, which would hold
    // as many as the others, the oldest place of those holding 3, the second's.
    ASSERT_TRUE(WaitUntil([&] { return gone().size() == 2; }));
    EXPECT_EQ(gone(), (std::vector<int>{0, 3}));
    // Two players: the oldest places of the next holders of 3, the third's and the fourth's.
    auto ann = PeerFrom(QStringLiteral("127.0.2.1"), port);
    ASSERT_TRUE(ann);
    auto bob = PeerFrom(QStringLiteral("127.0.2.2"), port);
    ASSERT_TRUE(bob);
    ASSERT_TRUE(WaitUntil([&] { return gone().size() == 4; }));
    EXPECT_EQ(gone(), (std::vector<int>{0, 3, 6, 9}));
    // The second comes back: it would hold 3 again, and its own oldest place goes.
    auto again = std::make_unique<QTcpSocket>();
    ASSERT_TRUE(again->bind(QHostAddress(QStringLiteral("127.0.1.2")), 0));
    again->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(WaitUntil([&] { return gone().size() == 5; }));
    EXPECT_EQ(gone(), (std::vector<int>{0, 3, 4, 6, 9}));
    EXPECT_EQ(again->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(server->WaitingCount(), server->WaitingPlaces);
    for (const auto& s : held)
        EXPECT_TRUE(s->readAll().isEmpty());
    EXPECT_TRUE(ann->JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    EXPECT_TRUE(bob->JoinCurrent(QStringLiteral("Bob")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Bob")) != nullptr; }));
}

// A crowd of addresses, each keeping one connection waiting and opening another as soon as the
// host closes one at the join deadline: players still join, and the seated players' chat goes on.
TEST_F(HostLimits, PlayersJoinAndChatWhileEachAddressOfACrowdKeepsAConnectionWaiting)
{
    // The crowd's connections come round again and again at a short deadline. A player's
    // handshake has the usual one, so a slow machine cannot make it miss it: the door gives a
    // connection the deadline that stands when it connects, and the crowd's that connect
    // meanwhile only wait longer.
    const int usual = server->JoinDeadline;
    const int churning = 500;
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    for (const int addresses : {16, 64}) {
        SCOPED_TRACE(addresses);
        server->JoinDeadline = churning;
        auto crowd = std::make_unique<IdleCrowd>(addresses, 1, port, 0);
        // Every address in, closed at the deadline and in again.
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == addresses && crowd->opened >= 2 * addresses; }));
        const int attempts = 4;
        for (int k = 0; k < attempts; ++k) {
            const QString name = QStringLiteral("Player%1").arg(k);
            server->JoinDeadline = usual;
            auto player = PeerFrom(QStringLiteral("127.0.2.%1").arg(k + 1), port);
            ASSERT_TRUE(player);
            ASSERT_TRUE(player->JoinCurrent(name));
            EXPECT_TRUE(WaitUntil([&] { return server->Get(name) != nullptr || player->closed; }));
            ASSERT_TRUE(server->Get(name)) << qPrintable(name) << " closed unseated";
            server->JoinDeadline = churning;
            const QString said = QStringLiteral("round %1").arg(k);
            ann->Send(GameLine::Chat(said));
            EXPECT_TRUE(player->WaitFor(GameLine::Chat(GameLine::Words(QStringLiteral("Ann"), said))));
            EXPECT_TRUE(ann->WaitFor(GameLine::Chat(GameLine::Words(QStringLiteral("Ann"), said))));
            player->sock.Disconnect();
            ASSERT_TRUE(WaitUntil([&] { return server->Get(name) == nullptr; }));
        }
        crowd.reset();
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }));
    }
    EXPECT_FALSE(ann->closed);
}

// Every place taken by addresses of one connection each, and whoever is sent away opens another
// at once: a player who identifies as a program does still gets its seat.
TEST_F(HostLimits, APlayerJoinsWhileDistinctAddressesFillEveryPlaceAndComeBackAtOnce)
{
    server->JoinDeadline = 60000;   // only the room closes anything here
    server->WaitingPlaces = 256;
    server->SetConnectTerms({});   // every one of them comes back
    server->PlaceGrace = 0;        // and the room alone is tested
    const int addresses = server->WaitingPlaces + 4;
    auto crowd = std::make_unique<IdleCrowd>(addresses, 1, port, 0);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == server->WaitingPlaces && crowd->opened > addresses + 8; }, kStreamWait))
        << server->WaitingCount() << " waiting, " << crowd->opened << " opened";
    for (int k = 0; k < 4; ++k) {
        const QString name = QStringLiteral("Player%1").arg(k);
        auto player = PeerFrom(QStringLiteral("127.0.2.%1").arg(k + 1), port);
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->JoinCurrent(name));
        EXPECT_TRUE(WaitUntil([&] { return server->Get(name) != nullptr || player->closed; }));
        ASSERT_TRUE(server->Get(name)) << qPrintable(name) << " closed unseated";
        player->sock.Disconnect();
        ASSERT_TRUE(WaitUntil([&] { return server->Get(name) == nullptr; }));
    }
    crowd.reset();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }));
}

// ---- Players as far away as real ones

// A player `ms` away joins from `source` as a program does: its hello leaves `ms` after its
// connection was made, its identification `ms` after the host's "*Connected" came. The peer, its
// seat taken or its connection closed; null when no connection was made.
std::unique_ptr<Peer> FarJoin(cServer* server, const QString& source, int port, const QString& name, int ms,
                              const std::function<void()>& connected = {}, const std::function<void()>& spoken = {})
{
    auto peer = PeerFrom(source, port);
    if (!peer)
        return nullptr;
    if (connected)
        connected();
    Away(ms);
    if (peer->closed)
        return peer;
    peer->Hello(name);
    if (!WaitUntil([&] { return !peer->lines.isEmpty() || peer->closed; }, kStreamWait) || peer->closed
        || peer->lines.first() != GameLine::Chat(GameLine::Connected()))
        return peer;
    peer->lines.clear();
    if (spoken)
        spoken();
    Away(ms);
    peer->SendUsr3(name, QStringLiteral("27"));
    WaitUntil([&] { return server->Get(name) != nullptr || peer->closed; }, kStreamWait);
    return peer;
}

// Two players 100 ms away and two 250 ms away, each from an address of its own after `source`,
// join one after the other while `crowd` goes on: each is seated (`seated` checks more then),
// gets a chat line of the seated Ann's, and leaves.
void FarPlayersJoin(cServer* server, int port, Peer& ann, const ConnectCrowd& crowd, int& source,
                    const std::function<void()>& seated = {})
{
    for (const int ms : {100, 250}) {
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(ms);
            SCOPED_TRACE(k);
            const QString name = QStringLiteral("Player%1").arg(++source);
            const auto player = FarJoin(server, QStringLiteral("127.0.2.%1").arg(source), port, name, ms);
            ASSERT_TRUE(player);
            ASSERT_TRUE(server->Get(name)) << qPrintable(name) << " closed unseated, the crowd at " << crowd.made << " connections";
            if (seated)
                seated();
            const QString said = QStringLiteral("round %1").arg(source);
            ann.Send(GameLine::Chat(said));
            EXPECT_TRUE(player->WaitFor(GameLine::Chat(GameLine::Words(QStringLiteral("Ann"), said))));
            player->sock.Disconnect();
            ASSERT_TRUE(WaitUntil([&] { return server->Get(name) == nullptr; }));
        }
    }
}

// Addresses in /24s of their own churning one connection each as fast as they can, the room
// holding them all and a room they overfill (as thousands of addresses would the whole room): a
// player 100 or 250 ms away still joins, every time, and a seated player's chat goes on.
TEST_F(HostLimits, APlayerFarAwayJoinsWhileACrowdOfAddressesChurnsConnections)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    int source = 0;
    int firstOctet = 10;
    for (const int places : {cServer::MaxWaiting, 256}) {
        SCOPED_TRACE(places);
        server->WaitingPlaces = places;
        const int addresses = 300;
        auto crowd = std::make_unique<ConnectCrowd>(ConnectCrowd::Addresses(addresses, firstOctet), port, ConnectCrowd::Mode::Churn);
        firstOctet += 2;
        // Settled, and a room it filled at once has no place in its grace left.
        ASSERT_TRUE(WaitUntil([&] { return crowd->Settled(server->WaitingCount(), places, cServer::ConnectTerms[0].burst)
                                           && server->AdmitsNewcomers(); },
                              kStreamWait))
            << crowd->made << " made";
        FarPlayersJoin(server, port, *ann, *crowd, source);
        crowd.reset();
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }, kStreamWait));
    }
    EXPECT_FALSE(ann->closed);
}

// 300 /64s of one /48 (addresses added to the loopback interface, as root) churning connections
// as fast as they can: the site is one holder of a few places and is refused at the door while
// it churns, and a player 100 or 250 ms away joins every time.
TEST_F(HostLimits, APlayerFarAwayJoinsWhileOneSitesAddressesChurnConnections)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "adding addresses to the loopback interface needs root";
    // A /48 of this run's own; its /64s spread over many of its /56s.
    const qint64 pid = QCoreApplication::applicationPid();
    const QString slash48 = QStringLiteral("fd72:%1:%2:").arg(pid >> 16, 0, 16).arg(pid & 0xffff, 0, 16);
    QStringList sources;
    std::vector<QString> crowdSources;
    for (int k = 1; k <= 300; ++k) {
        sources << slash48 + QStringLiteral("%1::1").arg(k * 211, 0, 16);
        crowdSources.push_back(sources.back());
    }
    const testsupport::LoopbackAddresses added(sources);
    ASSERT_TRUE(added.ok) << qPrintable(added.why);
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    auto crowd = std::make_unique<ConnectCrowd>(crowdSources, port, ConnectCrowd::Mode::Churn);
    ASSERT_TRUE(WaitUntil([&] { return crowd->endedByHost > 600; }, kStreamWait)) << crowd->made << " made";
    int source = 0;
    FarPlayersJoin(server, port, *ann, *crowd, source, [&] {
        EXPECT_LE(server->WaitingIn(AddressKey::Blocks(sources.front()).back()), cServer::MaxWaitingPerBlock[2]);
    });
    crowd.reset();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }, kStreamWait));
    EXPECT_FALSE(ann->closed);
}

// A thousand addresses connect at once just as a player 100 or 250 ms away has connected, and a
// thousand more as it has said its hello: it keeps its place and is seated.
TEST_F(HostLimits, APlayerFarAwayJoinsThroughBurstsOfAThousandAddressesAtOnce)
{
    int source = 0;
    for (const int ms : {100, 250}) {
        SCOPED_TRACE(ms);
        auto crowd = std::make_unique<ConnectCrowd>(ConnectCrowd::Addresses(1000, 20), port, ConnectCrowd::Mode::Burst);
        const QString name = QStringLiteral("Player%1").arg(++source);
        const int before = server->WaitingCount();
        const auto player = FarJoin(
            server, QStringLiteral("127.0.2.%1").arg(source), port, name, ms,
            [&] {
                // The player's connection is in the room before the crowd's are.
                ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() > before; }));
                crowd->Burst();
            },
            [&] { crowd->Burst(); });
        ASSERT_TRUE(player);
        EXPECT_TRUE(server->Get(name)) << qPrintable(name) << " closed unseated, the crowd at " << crowd->made << " connections";
        player->sock.Disconnect();
        ASSERT_TRUE(WaitUntil([&] { return server->Get(name) == nullptr; }));
        crowd.reset();
        ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }, kStreamWait));
    }
}

// A player whose link drops joins again at once, several times in a row, from one address.
TEST_F(HostLimits, APlayerWhoseLinkKeepsDroppingIsNeverRefused)
{
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        auto player = PeerFrom(QStringLiteral("127.0.2.9"), port);
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->JoinCurrent(QStringLiteral("Dee")));
        ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Dee")) != nullptr || player->closed; }));
        ASSERT_TRUE(server->Get(QStringLiteral("Dee")));
        player->sock.Socket()->abort();
        ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Dee")) == nullptr; }));
    }
}

// A crowd churning one connection from each of `addresses` (ConnectCrowd::Addresses from
// `firstOctet`), each saying a hello the moment it is made, as a copy of the program would.
std::unique_ptr<ConnectCrowd> SpeakingCrowd(int addresses, int firstOctet, int port)
{
    LineCodec codec;
    const QByteArray hello = codec.Roll(GameLine::Usr2(QStringLiteral("Crowd"))) + '\r';
    return std::make_unique<ConnectCrowd>(ConnectCrowd::Addresses(addresses, firstOctet), port, ConnectCrowd::Mode::Churn, hello);
}

// The churning crowd above with every connection saying a hello the moment it is made: a player
// 100 or 250 ms away, silent that long after its connect, is still seated every time.
TEST_F(HostLimits, APlayerFarAwayJoinsWhileACrowdThatSpeaksChurnsConnections)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    const int places = 256;
    server->WaitingPlaces = places;
    auto crowd = SpeakingCrowd(300, 40, port);
    ASSERT_TRUE(WaitUntil([&] { return crowd->Settled(server->WaitingCount(), places, cServer::ConnectTerms[0].burst)
                                       && server->AdmitsNewcomers(); },
                          kStreamWait))
        << crowd->made << " made";
    int source = 20;
    FarPlayersJoin(server, port, *ann, *crowd, source);
    crowd.reset();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }, kStreamWait));
    EXPECT_FALSE(ann->closed);
}

// More addresses than the whole room has places, each churning a connection that says a hello
// the moment it is made: players 100 and 250 ms away, silent that long, are still seated.
TEST_F(HostLimits, APlayerFarAwayJoinsWhileMoreAddressesThanPlacesSpeakAtTheDoor)
{
    // Only the room closes anything here: a crowd this big may take longer than the deadline to
    // fill it when the machine is busy.
    server->JoinDeadline = 60000;
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    const int places = server->Places();
    auto crowd = SpeakingCrowd(places + 52, 70, port);
    // Every place taken, none of them in its grace: a player must push one out. Every hello in
    // the room answered too: on a busy machine the door and the table may read the crowd's
    // hellos late and all at once, each step making its place young again.
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == places && server->WaitingUnanswered() == 0
                                       && server->AdmitsNewcomers(); },
                          kStreamWait))
        << crowd->made << " made, " << server->WaitingCount() << " waiting, " << server->WaitingUnanswered()
        << " unanswered";
    int source = 30;
    FarPlayersJoin(server, port, *ann, *crowd, source);
    crowd.reset();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }, kStreamWait));
    EXPECT_FALSE(ann->closed);
}

// A player that has said its hello keeps its place while connections that say nothing overfill
// the room: they give way first.
TEST_F(HostLimits, APlayerThatHasSpokenOutlastsASilentCrowdOverfillingTheRoom)
{
    server->JoinDeadline = 60000;   // only the room closes anything here
    server->WaitingPlaces = 16;
    server->SetConnectTerms({});
    server->PlaceGrace = 0;         // whatever their age
    auto ann = PeerFrom(QStringLiteral("127.0.2.40"), port);
    ASSERT_TRUE(ann);
    ann->Hello(QStringLiteral("Ann"));
    ASSERT_TRUE(ann->WaitFor(GameLine::Chat(GameLine::Connected())));
    const int addresses = 40;
    ConnectCrowd crowd(ConnectCrowd::Addresses(addresses, 50), port, ConnectCrowd::Mode::Burst);
    crowd.Burst();
    // 15 of them in, and the other 25 each pushed out by the next.
    ASSERT_TRUE(WaitUntil([&] { return crowd.made == addresses && crowd.endedByHost == addresses - 15; }, 60000))
        << crowd.made << " made, " << crowd.endedByHost << " ended, " << crowd.slow << " answered late";
    EXPECT_FALSE(ann->closed);
    ann->lines.clear();
    ann->SendUsr3(QStringLiteral("Ann"), QStringLiteral("27"));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
}

// Three players behind one address, within its places, joining together 100 and then 250 ms
// away as the program does while a silent crowd of other addresses churns more connections than
// the room holds: all three are seated every time. A churning crowd never takes a young place,
// and a place that got on with identifying outlasts the silent ones, whoever holds more.
TEST_F(HostLimits, AHouseholdJoinsWhileASilentCrowdOverfillsTheRoom)
{
    const int places = 32;
    server->WaitingPlaces = places;
    const int addresses = 60;
    ConnectCrowd crowd(ConnectCrowd::Addresses(addresses, 60), port, ConnectCrowd::Mode::Churn);
    ASSERT_TRUE(WaitUntil([&] { return crowd.Settled(server->WaitingCount(), places, cServer::ConnectTerms[0].burst)
                                       && server->AdmitsNewcomers(); },
                          kStreamWait))
        << crowd.made << " made";
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")};
    for (const int ms : {100, 250}) {
        SCOPED_TRACE(ms);
        ASSERT_TRUE(WaitUntil([&] { return server->AdmitsNewcomers(); }));
        std::vector<std::unique_ptr<Peer>> home;
        for (int k = 0; k < 3; ++k) {
            home.push_back(PeerFrom(QStringLiteral("127.0.2.41"), port));
            ASSERT_TRUE(home.back()) << k;
        }
        Away(ms);
        for (int k = 0; k < 3; ++k)
            home[size_t(k)]->Hello(names[k]);
        for (int k = 0; k < 3; ++k) {
            Peer& p = *home[size_t(k)];
            ASSERT_TRUE(WaitUntil([&] { return !p.lines.isEmpty() || p.closed; }, kStreamWait));
            ASSERT_FALSE(p.closed) << qPrintable(names[k]) << " closed unanswered";
        }
        Away(ms);
        for (int k = 0; k < 3; ++k)
            home[size_t(k)]->SendUsr3(names[k], QStringLiteral("27"));
        for (int k = 0; k < 3; ++k) {
            const QString& name = names[k];
            WaitUntil([&] { return server->Get(name) != nullptr || home[size_t(k)]->closed; }, kStreamWait);
            EXPECT_TRUE(server->Get(name)) << qPrintable(name) << " closed unseated";
        }
        for (const auto& p : home)
            p->sock.Disconnect();
        ASSERT_TRUE(WaitUntil([&] { return std::none_of(names.cbegin(), names.cend(), [&](const QString& n) { return server->Get(n) != nullptr; }); }));
    }
}

// The listener's queue holds a burst of thousands, as far as the system lets a queue be that long.
TEST_F(HostLimits, TheListenerQueuesABurstOfThousands)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Hltn"), QStringLiteral("sport = :%1").arg(port)});
    if (!ss.waitForFinished(kWait) || ss.exitCode() != 0)
        GTEST_SKIP() << "no ss to read the listener's queue with";
    QFile limit(QStringLiteral("/proc/sys/net/core/somaxconn"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    const int system = limit.readAll().trimmed().toInt();
    // A listening socket's Send-Q is the length of its queue.
    const QStringList fields = QString::fromLatin1(ss.readAllStandardOutput()).split(u'\n').value(0).simplified().split(u' ');
    ASSERT_GE(fields.size(), 3) << qPrintable(fields.join(u' '));
    EXPECT_EQ(fields[2].toInt(), std::min(cServer::ListenBacklog, system));
}

// One site's addresses (added to the loopback interface, as root), silent and never closing:
// /64s each in a /56 of its own hold the /48's places, and /64s of one /56 the /56's.
TEST_F(HostLimits, OneSitesAddressesHoldNoMoreThanTheSitesPlaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "adding addresses to the loopback interface needs root";
    server->JoinDeadline = 60000;   // only the limits close anything here
    server->SetConnectTerms({});
    const qint64 pid = QCoreApplication::applicationPid();
    const QString spread = QStringLiteral("fd73:%1:%2:").arg(pid >> 16, 0, 16).arg(pid & 0xffff, 0, 16);
    const QString packed = QStringLiteral("fd74:%1:%2:").arg(pid >> 16, 0, 16).arg(pid & 0xffff, 0, 16);
    QStringList sources;
    for (int k = 1; k <= 64; ++k) {
        sources << spread + QStringLiteral("%1::1").arg(k << 8, 0, 16);
        sources << packed + QStringLiteral("%1::1").arg(0x100 + k, 0, 16);
    }
    const testsupport::LoopbackAddresses added(sources);
    ASSERT_TRUE(added.ok) << qPrintable(added.why);
    ConnectCrowd crowd(std::vector<QString>(sources.cbegin(), sources.cend()), port, ConnectCrowd::Mode::Burst);
    for (int k = 0; k < cServer::MaxWaitingPerAddress; ++k)
        crowd.Burst();
    const int held = cServer::MaxWaitingPerBlock[2] + cServer::MaxWaitingPerBlock[1];
    const long tried = long(cServer::MaxWaitingPerAddress) * sources.size();
    ASSERT_TRUE(WaitUntil([&] { return crowd.made == tried && crowd.endedByHost == tried - held; }, 60000))
        << crowd.made << " made, " << crowd.endedByHost << " ended, " << crowd.slow << " answered late, " << server->WaitingCount() << " waiting";
    EXPECT_EQ(server->WaitingCount(), held);
    EXPECT_EQ(server->WaitingIn(AddressKey::Blocks(sources[0]).back()), cServer::MaxWaitingPerBlock[2]);
    EXPECT_EQ(server->WaitingIn(AddressKey::Blocks(sources[1])[1]), cServer::MaxWaitingPerBlock[1]);
}

// A crowd that churns one connection per address, overfilling a small room: whoever is let in
// pushes out the oldest of it, and the address pushed out, back at once, does not push out the
// next in turn (which would renew every place, one after the other, and shut the door for the
// grace), so player after player is let in.
TEST_F(HostLimits, PlayersJoiningOneAfterTheOtherBesideAChurningCrowdAreAllLetIn)
{
    const int places = 16;
    server->WaitingPlaces = places;
    auto crowd = std::make_unique<ConnectCrowd>(ConnectCrowd::Addresses(places + 4, 60), port, ConnectCrowd::Mode::Churn);
    ASSERT_TRUE(WaitUntil([&] { return crowd->Settled(server->WaitingCount(), places, cServer::ConnectTerms[0].burst)
                                       && server->AdmitsNewcomers(); },
                          kStreamWait))
        << crowd->made << " made";
    // Each 250 ms away, so each holds its place for two round trips while the crowd comes back.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Old places are left: the crowd did not renew them all.
        EXPECT_TRUE(server->AdmitsNewcomers());
        const QString name = QStringLiteral("Player%1").arg(k);
        const auto player = FarJoin(server, QStringLiteral("127.0.2.%1").arg(50 + k), port, name, 250);
        ASSERT_TRUE(player);
        ASSERT_TRUE(server->Get(name)) << qPrintable(name) << " closed unseated";
    }
}

// ---- Honest players at the door

// Three players behind one address whose link drops for all of them at once, each joining again
// at once, four times in a row: every one is back every time, for a connect that identifies
// costs its address nothing.
TEST_F(HostLimits, AHouseholdWhoseLinkKeepsDroppingIsBackEveryTime)
{
    const QString home = QStringLiteral("127.0.2.20");
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")};
    for (int drop = 0; drop <= 4; ++drop) {
        SCOPED_TRACE(drop);
        std::vector<std::unique_ptr<Peer>> players;
        for (const QString& name : names) {
            players.push_back(PeerFrom(home, port));
            ASSERT_TRUE(players.back());
            ASSERT_TRUE(players.back()->JoinCurrent(name)) << qPrintable(name) << " closed unanswered";
        }
        for (const QString& name : names)
            ASSERT_TRUE(WaitUntil([&] { return server->Get(name) != nullptr; })) << qPrintable(name);
        for (const auto& p : players)
            p->sock.Socket()->abort();
        ASSERT_TRUE(WaitUntil([&] {
            return std::none_of(names.cbegin(), names.cend(), [&](const QString& n) { return server->Get(n) != nullptr; });
        }));
    }
}

// A player clicking Join at a full table, again as soon as it is told so: told "Game Full" each
// time, and seated at its next click once a seat frees.
TEST_F(HostLimits, APlayerClickingJoinAtAFullTableIsSeatedOnceASeatFrees)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto bob = Joined(QStringLiteral("Bob"));
    auto cy = Joined(QStringLiteral("Cy"));
    ASSERT_TRUE(ann && bob && cy);
    const QString from = QStringLiteral("127.0.2.30");
    for (int k = 0; k < cServer::ConnectTerms[0].burst; ++k) {
        SCOPED_TRACE(k);
        auto dee = PeerFrom(from, port);
        ASSERT_TRUE(dee);
        dee->Hello(QStringLiteral("Dee"));
        ASSERT_TRUE(dee->WaitClosed());
        ASSERT_TRUE(dee->errs.join(u' ').contains(QStringLiteral("Game Full"))) << qPrintable(dee->errs.join(u' '));
    }
    cy->sock.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Cy")) == nullptr; }));
    auto dee = PeerFrom(from, port);
    ASSERT_TRUE(dee);
    ASSERT_TRUE(dee->JoinCurrent(QStringLiteral("Dee")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Dee")) != nullptr; }));
}

// The host's own answers give a connect back only so often: an address repeating a taken name
// is answered for its allowance and half as much again, then closed unanswered until it refills
// (here not within the test).
TEST_F(HostLimits, AnAddressRepeatingATakenNameIsAnsweredOnlySoOften)
{
    const int burst = cServer::ConnectTerms[0].burst;
    server->SetConnectTerms({{{burst, 600000}, {16, 600000}, {32, 600000}}});
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    int answered = 0;
    bool refused = false;
    for (int k = 0; k < 4 * burst && !refused; ++k) {
        auto again = PeerFrom(QStringLiteral("127.0.2.31"), port);
        ASSERT_TRUE(again);
        again->Hello(QStringLiteral("Ann"));
        ASSERT_TRUE(again->WaitClosed());
        refused = again->errs.isEmpty();
        if (!refused) {
            EXPECT_EQ(again->errs, QStringList{"*Player already exists on this Host"});
            ++answered;
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_GE(answered, burst);
    EXPECT_LE(answered, burst + burst / 2);
}

// ---- A failed accept

// Lowers this process's descriptor limit for as long as it lives.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        ok = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { Restore(); }
    void Restore()
    {
        if (ok)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
        ok = false;
    }
    bool ok = false;

private:
    rlimit m_saved{};
};

TEST_F(HostLimits, TheListenerAcceptsAgainAfterAFailedAccept)
{
    server->AcceptPause = 100;
    // Whatever is due (painting starts threads, which need descriptors) happens before.
    QCoreApplication::processEvents();
    QSignalSpy failed(server, &cServer::AcceptError);
    DeafPeer ann(port, true);
    // Every descriptor number below the limit is taken: the host cannot accept Ann.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    DescriptorLimit limit{rlim_t(lowestFree)};
    ASSERT_TRUE(limit.ok);
    ann.Connect();
    ASSERT_TRUE(ann.connected);
    // Lifted as soon as the host has seen the error, before anything else runs.
    const auto lift = QObject::connect(server, &cServer::AcceptError, server, [&] { limit.Restore(); });
    const bool refused = failed.wait(kWait);
    QObject::disconnect(lift);
    limit.Restore();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Host Error: 108")));
    EXPECT_GE(platform.beeps, 1);

    // Ann, still in the listener's queue, is taken once accepting resumes, and joins.
    const QString stamp = QStringLiteral("0704213005");
    ann.Queue(GameLine::Usr3(QStringLiteral("Ann"), stamp, QStringLiteral("27")));
    ann.Push();
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));

    // So does the next one.
    auto bob = Joined(QStringLiteral("Bob"));
    EXPECT_TRUE(bob);
}

// ---- Replies that are never read

TEST_F(HostLimits, AnUnjoinedPeerThatNeverReadsIsDroppedAsAFlood)
{
    server->JoinDeadline = 60000;
    // Its hellos answered without an allowance: the bound on what waits unsent holds on its own.
    server->HelloTerms = {};
    DeafPeer deaf(port);
    ASSERT_TRUE(deaf.connected);
    // A current peer's every "|Usr2|" is answered: enough to pass the limit and what the
    // kernel holds on both sides.
    const qint64 answer = LineCodec().Roll(GameLine::Chat(GameLine::Connected())).size() + 1;
    for (qint64 k = 0; k < 4 * cServer::MaxUnsent / answer; ++k)
        deaf.Queue(GameLine::Usr2(QStringLiteral("Ann")));
    // Pushed without a pause, so the time it takes is the host's own.
    Streamer streamer(deaf.fd, deaf.pending, false);
    qint64 most = 0;
    const QString flood = QStringLiteral("*Error: Data Flood from IP: 127.0.0.1");
    EXPECT_TRUE(RunUntil(
        [&] {
            for (const cSocket* sock : server->findChildren<cSocket*>())
                most = std::max(most, sock->BytesLeftToSend());
            return Chat().contains(flood);
        },
        kStreamWait));
    EXPECT_LE(most, cServer::MaxUnsent);
    EXPECT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }));
    // Treated as any flood from a peer that has not joined.
    EXPECT_TRUE(server->Banned(QStringLiteral("127.0.0.1")));
}

TEST_F(HostLimits, AJoinedPlayerThatNeverReadsIsDroppedAndItsSeatKeptAsForAnyLoss)
{
    // Bob reads all the time, beside the one who never does.
    auto bob = Joined(QStringLiteral("Bob"));
    ASSERT_TRUE(bob);
    DeafPeer deaf(port);
    ASSERT_TRUE(deaf.connected);
    const QString stamp = QStringLiteral("0704213005");
    deaf.Queue(GameLine::Usr3(QStringLiteral("Ann"), stamp, QStringLiteral("27")));
    deaf.codec.Seed(SeedStamp::Value(stamp));
    deaf.Push();
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    GameOn = true;
    RoundOn = true;
    TurnIdx = 0;
    WhoTurn = QStringLiteral("Hosty");

    const QString chat = QStringLiteral("|Chat|*") + QString(400, u'x');
    qint64 most = 0;
    int sent = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Paced by the reader: on a starved machine Bob, in this same thread, would otherwise
            // fall behind and rightly be taken for one that does not read.
            if (bob->lines.count(chat) < sent)
                return false;
            for (int k = 0; k < 50; ++k, ++sent) {
                server->Send(chat);
                if (const cSocket* sock = server->Get(QStringLiteral("Ann")))
                    most = std::max(most, sock->BytesLeftToSend());
            }
            return server->Get(QStringLiteral("Ann")) == nullptr;
        },
        30000));
    // No more than the limit and the one write that passed it.
    EXPECT_LE(most, cServer::MaxUnsent + 2 * chat.size() + 8);
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Error: Data Flood from Player: Ann")));
    EXPECT_FALSE(server->Banned(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(PlayerList[2], QStringLiteral("Ann"));
    EXPECT_TRUE(game->Foot(2)->uName.isEmpty());
    EXPECT_EQ(server->HeldFor[2], QStringLiteral("127.0.0.1"));
    // The reader stays, with every line.
    EXPECT_TRUE(WaitUntil([&] { return bob->lines.count(chat) == sent; }));
    EXPECT_TRUE(server->Get(QStringLiteral("Bob")));
    EXPECT_FALSE(bob->closed);
}

TEST_F(HostLimits, ABurstFromOnePlayerReachesTheOthersWholeAndDropsNobody)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto cyra = Joined(QStringLiteral("Cyra"));
    ASSERT_TRUE(ann && cyra);
    ann->Take();
    cyra->Take();
    const int n = 2000;
    QStringList burst;
    for (int k = 0; k < n; ++k)
        burst << GameLine::Chat(QStringLiteral("line %1 of a burst").arg(k));
    ann->Send(burst.join(u'\r'));   // one write
    const auto fromAnn = [](const Peer& p) {
        return p.lines.filter(QRegularExpression(QStringLiteral("^\\|Chat\\|\\[Ann\\] line"))).size();
    };
    EXPECT_TRUE(WaitUntil([&] { return fromAnn(*cyra) == n || cyra->closed; }, 30000));
    EXPECT_EQ(fromAnn(*cyra), n);
    EXPECT_EQ(cyra->lines.last(), GameLine::Chat(QStringLiteral("[Ann] line %1 of a burst").arg(n - 1)));
    // The sender hears its own lines too.
    EXPECT_TRUE(WaitUntil([&] { return fromAnn(*ann) == n || ann->closed; }, 30000));
    EXPECT_FALSE(ann->closed || cyra->closed);
    EXPECT_TRUE(server->Get(QStringLiteral("Ann")) && server->Get(QStringLiteral("Cyra")));
    EXPECT_FALSE(Chat().contains(QStringLiteral("Data Flood")));
}

// ---- Long lines

// The network cuts a player's long line after more than 512 bytes and the host reads that piece
// and waits for the rest: the longest line a program sends is taken whole, more than the bound
// is still a flood.
TEST_F(HostLimits, ALongLineInTwoPiecesIsTakenAndMoreThanTheBoundStillFloods)
{
    const QString words(LineCodec::MaxText - GameLine::Head::Chat.size(), u'w');
    const struct
    {
        const char* name;
        bool honest;
    } cases[] = {{"Ann", true}, {"Bob", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        auto peer = Joined(name);
        ASSERT_TRUE(peer);
        QPointer<cSocket> end = server->Get(name);
        const QByteArray bytes = c.honest ? peer->sock.Codec().Roll(GameLine::Chat(words)) + '\r'
                                          : QByteArray(LineSplitter::FloodLimit + 1, 'x');
        ASSERT_GT(bytes.size(), 1000);
        const qsizetype first = 600;
        peer->SendRaw(bytes.first(first));
        ASSERT_TRUE(WaitUntil([&] { return !end || end->BytesAvailable() >= first; }));
        ASSERT_TRUE(end);
        peer->SendRaw(bytes.sliced(first));
        if (c.honest) {
            EXPECT_TRUE(peer->WaitFor(GameLine::Chat(GameLine::Words(name, words.left(GameLine::ChatMax)))));
            EXPECT_FALSE(peer->closed);
            EXPECT_TRUE(server->Get(name));
        } else {
            EXPECT_TRUE(peer->WaitClosed());
            EXPECT_TRUE(Chat().contains(QStringLiteral("*Error: Data Flood from Player: ") + name));
        }
    }
}

// A player behind a slow line that hands its lines over in segments of 536 bytes: the longest
// lines a program can send reach the host whole, and nobody is dropped.
TEST_F(HostLimits, LongLinesFromAPlayerCrossASlowLineWhole)
{
    SlowLink line{quint16(port)};
    Peer ann;
    ASSERT_TRUE(ann.Open(line.Port()));
    ASSERT_TRUE(ann.JoinCurrent(QStringLiteral("Ann")));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    auto cyra = Joined(QStringLiteral("Cyra"));
    ASSERT_TRUE(cyra);
    QStringList expected;
    for (int k = 0; k < 10; ++k) {
        QString words = QStringLiteral("%1 ").arg(k);
        while (words.size() < LineCodec::MaxText - GameLine::Head::Chat.size())
            words += QStringLiteral("a long line ");
        words.truncate(LineCodec::MaxText - GameLine::Head::Chat.size());
        ann.Send(GameLine::Chat(words));
        expected << GameLine::Chat(GameLine::Words(QStringLiteral("Ann"), words.left(GameLine::ChatMax)));
    }
    const auto heard = [&] { return cyra->lines.filter(QStringLiteral("|Chat|[Ann] ")); };
    EXPECT_TRUE(RunUntil([&] { return heard().size() == expected.size() || ann.closed; }, kStreamWait));
    EXPECT_EQ(heard(), expected);
    EXPECT_FALSE(ann.closed || cyra->closed);
    EXPECT_FALSE(Chat().contains(QStringLiteral("Data Flood")));
}

// The host sends a player's words on to every player: cut to what a chat entry takes, so a
// player cannot make the host send a line longer than an honest one.
TEST_F(HostLimits, APlayersChatIsSentOnCutToWhatAnEntryTakes)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto cyra = Joined(QStringLiteral("Cyra"));
    ASSERT_TRUE(ann && cyra);
    for (int length : {GameLine::ChatMax - 1, GameLine::ChatMax, GameLine::ChatMax + 1, 3000}) {
        SCOPED_TRACE(length);
        QString words = QStringLiteral("%1 ").arg(length);
        while (words.size() < length)
            words += QStringLiteral("and more ");
        words.truncate(length);
        const QString shown = GameLine::Words(QStringLiteral("Ann"), words.left(GameLine::ChatMax));
        ann->Send(GameLine::Chat(words));
        // Exactly this line, no longer one, reaches both players and the host's pane.
        EXPECT_TRUE(cyra->WaitFor(GameLine::Chat(shown)));
        EXPECT_TRUE(ann->WaitFor(GameLine::Chat(shown)));
        EXPECT_TRUE(Chat().split(u'\n').contains(shown));
    }
    EXPECT_FALSE(ann->closed || cyra->closed);
}

// ---- Names an older peer cannot receive

TEST_F(HostLimits, AnOlderPeerIsRefusedANameItCouldNotReceive)
{
    const struct
    {
        const char* name;
        QByteArray hello;   // the older copy's clear line, Latin-1
        bool refused;
    } cases[] = {
        {"AE ligature", "|Usr2|\xC6sa\r", true},
        {"thorn", "|Usr2|\xDE\x6Fr\r", true},
        {"sharp s", "|Usr2|Gro\xDF\r", true},
        {"division sign", "|Usr2|Ole\xF7\r", true},
        {"e acute has a plain letter", "|Usr2|\xC9mile\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTable();
        Peer old;
        ASSERT_TRUE(old.Open(port));
        old.SendRaw(c.hello);
        if (c.refused) {
            EXPECT_TRUE(old.WaitClosed());
            EXPECT_EQ(old.errs, QStringList{"*Invalid player name"});
            EXPECT_EQ(PlayerList[1], QString());
        } else {
            const QString name = QString::fromLatin1(c.hello.mid(6, c.hello.size() - 7));
            EXPECT_TRUE(WaitUntil([&] { return server->Get(name) != nullptr; }));
            // It hears its own name in plain letters.
            EXPECT_TRUE(old.WaitFor(QStringLiteral("|AddP|Emile")));
        }
        old.sock.Disconnect();
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    }
}

TEST_F(HostLimits, ACurrentPeerMayTakeANameAnOlderOneCouldNotReceive)
{
    Peer p;
    ASSERT_TRUE(p.Open(port));
    p.sock.SetHashType(QStringLiteral("B"));   // it knows the host speaks the current protocol
    ASSERT_TRUE(p.JoinCurrent(QString::fromLatin1("\xC6sa")));
    EXPECT_TRUE(WaitUntil([] { return PlayerList[1] == QString::fromLatin1("\xC6sa"); }));
}

TEST_F(HostLimits, ARelayedOlderPeerIsRefusedANameItCouldNotReceive)
{
    Peer bridge;
    ASSERT_TRUE(bridge.OpenOwn(port, *server));
    bridge.sock.SetHashType(QStringLiteral("B"));
    bridge.Send(GameLine::Prxy(QStringLiteral("0704213005"), QStringLiteral("A")));
    bridge.sock.SeedLink(QStringLiteral("0704213005"));
    bridge.Send(GameLine::Usr2(QString::fromLatin1("\xC6sa")));
    EXPECT_TRUE(bridge.WaitClosed());
    EXPECT_EQ(bridge.errs, QStringList{"*Invalid player name"});
    EXPECT_EQ(PlayerList[1], QString());
}

// ---- Kept seats

class KeptSeats : public HostTest
{
protected:
    // Ann (or another name) joins from 127.0.0.1, a round starts with cards on her seat, and
    // she drops.
    void LeavesDuringARound(const QString& name = QStringLiteral("Ann"))
    {
        auto ann = Joined(name);
        ASSERT_TRUE(ann);
        GameOn = true;
        RoundOn = true;
        TurnIdx = 0;
        WhoTurn = QStringLiteral("Hosty");
        game->Foot(1)->Cards = {5, 6};
        game->Foot(1)->Enabled = true;
        ann->sock.Disconnect();
        ASSERT_TRUE(WaitUntil([&] { return game->Foot(1)->uName.isEmpty(); }));
        ASSERT_EQ(PlayerList[1], name);
    }

    void ExpectStillKept(const QString& name)
    {
        EXPECT_EQ(PlayerList[1], name);
        EXPECT_TRUE(game->Foot(1)->uName.isEmpty());
        EXPECT_FALSE(game->Strike(1)->isHidden());
        EXPECT_EQ(game->Foot(1)->Cards, (GameLine::Cards{5, 6}));
    }
};

TEST_F(KeptSeats, AKeptSeatIsRefusedToAnotherAddressAndGivenBackToItsOwn)
{
    LeavesDuringARound();
    EXPECT_EQ(server->HeldFor[1], QStringLiteral("127.0.0.1"));

    auto other = PeerFrom(QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(other);
    other->Send(GameLine::Usr2(QStringLiteral("ann")));
    EXPECT_TRUE(other->WaitClosed());
    EXPECT_EQ(other->errs, QStringList{"*Player already exists on this Host"});
    EXPECT_TRUE(other->lines.isEmpty());
    EXPECT_TRUE(game->Foot(1)->uName.isEmpty());
    EXPECT_FALSE(game->Strike(1)->isHidden());

    // A robot-style first line from there does no better.
    auto robot = PeerFrom(QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(robot);
    robot->JoinRobot(QStringLiteral("Ann"));
    EXPECT_TRUE(robot->WaitClosed());
    EXPECT_EQ(robot->errs, QStringList{"*Player already exists on this Host"});

    Peer back;
    ASSERT_TRUE(back.Open(port));
    ASSERT_TRUE(back.JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(back.WaitFor(GameLine::Deal({5, 6})));
    EXPECT_EQ(game->Foot(1)->uName, QStringLiteral("Ann"));
    EXPECT_TRUE(game->Strike(1)->isHidden());
}

// A player comes back with the lines the program sends: the hello's name in plain ASCII, the
// name as typed in the identification.
struct ReturningName
{
    const char* what;
    const char* name;         // as typed, UTF-8
    const char* otherHears;   // a copy from another address with the name as the hello carries it
    const char* back = nullptr;   // typed on coming back, when not the same
};

void PrintTo(const ReturningName& row, std::ostream* os)
{
    *os << row.what;
}

class KeptSeatNames : public KeptSeats, public ::testing::WithParamInterface<ReturningName>
{
};

TEST_P(KeptSeatNames, GoBackToTheSeatsOwnAddressWithTheHandAndBooksUnderTheKeptName)
{
    const QString name = QString::fromUtf8(GetParam().name);
    const QString plain = GameLine::AsciiName(name);
    LeavesDuringARound(name);
    // A game runs and joins are taken only before its start: no new name gets in.
    ASSERT_EQ(AppMenus::Choice(AppMenus::JoinOption()), 0);
    BookCanvas* book = game->Books(12 + 2);
    book->Cards = {9, 10, 11};
    book->Count = 3;
    EXPECT_EQ(server->HeldFor[1], QStringLiteral("127.0.0.1"));

    auto other = PeerFrom(QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(other);
    other->Hello(plain);
    EXPECT_TRUE(other->WaitClosed());
    EXPECT_EQ(other->errs, QStringList{QString::fromUtf8(GetParam().otherHears)});
    EXPECT_TRUE(other->lines.isEmpty());
    ExpectStillKept(name);

    if (plain != name) {
        // From the seat's own address, a player named as the hello spells it: the hello may
        // pass, the identification decides.
        Peer namesake;
        ASSERT_TRUE(namesake.Open(port));
        namesake.Hello(plain);
        ASSERT_TRUE(WaitUntil([&] { return !namesake.lines.isEmpty() || namesake.closed; }));
        if (!namesake.closed)
            namesake.SendUsr3(plain, QStringLiteral("27"));
        EXPECT_TRUE(namesake.WaitClosed());
        EXPECT_EQ(namesake.errs, QStringList{"*Game Full"});
        ExpectStillKept(name);
    }

    // Whatever its capitals, the name comes back to the seat under the spelling it was kept under.
    const QString typed = GetParam().back ? QString::fromUtf8(GetParam().back) : name;
    Peer back;
    ASSERT_TRUE(back.Open(port));
    ASSERT_TRUE(back.JoinCurrent(typed)) << back.errs.join(u' ').toStdString();
    ASSERT_TRUE(back.WaitFor(GameLine::Book(name, 2, {9, 10, 11})));
    EXPECT_TRUE(back.lines.contains(GameLine::AddP(name)));
    EXPECT_TRUE(back.lines.contains(GameLine::Deal({5, 6})));
    EXPECT_TRUE(back.errs.isEmpty());
    const cSocket* sock = server->Get(typed);
    ASSERT_NE(sock, nullptr);
    EXPECT_EQ(sock->UserName, name);
    EXPECT_EQ(PlayerList[1], name);
    EXPECT_EQ(game->PlayerName(1)->text(), name);
    EXPECT_EQ(game->Foot(1)->uName, name);
    EXPECT_EQ(game->Foot(1)->Cards, (GameLine::Cards{5, 6}));
    EXPECT_EQ(book->Cards, (GameLine::Cards{9, 10, 11}));
    EXPECT_TRUE(game->Strike(1)->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptSeatNames,
    ::testing::Values(ReturningName{"plain ASCII", "Zed", "*Player already exists on this Host"},
                      ReturningName{"a letter outside ASCII", "Zo\xC3\xAB", "*Game Full"},
                      ReturningName{"other capitals", "Joe1", "*Player already exists on this Host", "JOE1"},
                      ReturningName{"other capitals outside ASCII", "Zo\xC3\xAB", "*Game Full", "ZO\xC3\x8B"}));

TEST_F(KeptSeats, AFreedSeatHoldsNothing)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    ann->sock.Disconnect();
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    EXPECT_EQ(server->HeldFor[1], QString());
    auto other = PeerFrom(QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
}

TEST_F(KeptSeats, ARelayedPlayersSeatIsHeldForTheAddressItsBridgeReported)
{
    QStringList heard;
    QPointer<pSocket> bridge = OwnBridge(*server, port, QStringLiteral("Remo"), QStringLiteral("203.0.113.7"), heard);
    bool up = false;
    QObject::connect(bridge, &PlixSocket::ZNKConnected, bridge, [&] { up = true; });
    ASSERT_TRUE(WaitUntil([&] { return up; }));
    bridge->Send(GameLine::Usr3(QStringLiteral("Remo"), QStringLiteral("0"), QStringLiteral("27")));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Remo")) != nullptr; }));
    EXPECT_EQ(server->Get(QStringLiteral("Remo"))->PlayerIP, QStringLiteral("203.0.113.7"));

    GameOn = true;
    RoundOn = true;
    TurnIdx = 0;
    game->Foot(1)->Enabled = true;
    bridge->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return game->Foot(1)->uName.isEmpty(); }));
    EXPECT_EQ(server->HeldFor[1], QStringLiteral("203.0.113.7"));

    // Not to a connection from this machine that merely knows the name.
    Peer local;
    ASSERT_TRUE(local.Open(port));
    local.Send(GameLine::Usr2(QStringLiteral("Remo")));
    EXPECT_TRUE(local.WaitClosed());
    EXPECT_EQ(local.errs, QStringList{"*Player already exists on this Host"});
    isOnline = false;
    // The bridge left the list and went when its connection ended.
    EXPECT_TRUE(WaitUntil([&] { return bridge.isNull(); }));
    EXPECT_FALSE(server->pSocks.contains(bridge.data()));
}

} // namespace
