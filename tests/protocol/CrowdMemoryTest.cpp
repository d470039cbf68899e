#include "HostHarness.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// A host that counts the times it gives memory back.
class GivingServer : public cServer
{
public:
    int given = 0;

protected:
    void GiveBackMemory() override
    {
        ++given;
        cServer::GiveBackMemory();
    }
};

class CrowdMemory : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        server->Stop();
        delete server;
        giving = new GivingServer();
        server = giving;
        HostSocket = server;
        server->JoinDeadline = 60000;
        server->CrowdAtTable = 6;
        server->Start(0);
        ASSERT_TRUE(server->IsListening());
        port = server->Port();
    }

    // `n` connections that said hello and were answered, three from each address from `first` on.
    std::vector<std::unique_ptr<Peer>> Crowd(int n, int first)
    {
        std::vector<std::unique_ptr<Peer>> crowd;
        for (int k = 0; k < n; ++k) {
            auto peer = PeerFrom(QStringLiteral("127.0.8.%1").arg(first + k / 3), port);
            if (!peer)
                return {};
            peer->Hello(QStringLiteral("Guest%1").arg(first * 10 + k));
            if (!peer->WaitLines(1))
                return {};
            crowd.push_back(std::move(peer));
        }
        return crowd;
    }

    // Everything the table had queued before now is done.
    bool Settled()
    {
        bool done = false;
        QMetaObject::invokeMethod(server, [&] { done = true; }, Qt::QueuedConnection);
        return WaitUntil([&] { return done; });
    }

    GivingServer* giving = nullptr;
};

// A crowd waiting at the table leaves what it held scattered through the heap: once its last
// connection has gone, and only then, the host gives that memory back, once a crowd. Connections
// fewer than a crowd come and go without it.
TEST_F(CrowdMemory, TheHostGivesMemoryBackOnceACrowdAtTheTableHasGone)
{
    auto crowd = Crowd(6, 1);
    ASSERT_EQ(crowd.size(), 6u);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 6; }));
    for (int k = 0; k < 5; ++k)
        crowd[size_t(k)]->sock.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 1; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(giving->given, 0);
    // The last one joins: the table holds no one waiting any more.
    crowd[5]->lines.clear();
    crowd[5]->SendUsr3(QStringLiteral("Guest15"), QStringLiteral("27"));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Guest15")) != nullptr; }));
    EXPECT_TRUE(WaitUntil([&] { return giving->given == 1; }));

    // A few more come and go: no crowd.
    auto few = Crowd(3, 4);
    ASSERT_EQ(few.size(), 3u);
    for (auto& peer : few)
        peer->sock.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(giving->given, 1);

    // Another crowd, gone at its deadline: given back once more.
    server->JoinDeadline = 1000;
    auto again = Crowd(6, 6);
    ASSERT_EQ(again.size(), 6u);
    EXPECT_TRUE(WaitUntil([&] { return giving->given == 2; }, 2 * server->JoinDeadline + kWait));
    EXPECT_EQ(server->WaitingCount(), 0);
}

} // namespace
