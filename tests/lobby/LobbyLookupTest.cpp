#include "LobbyHarness.h"

using namespace lobbyharness;

namespace {

// The lobby finds players by name, hosts by listed name and players by the seats they hold,
// whatever the case they are written in, as the names and listings change: logins, host entries,
// a listed name changed by its marks, seats, a host withdrawn, a player gone and a name taken
// again.
class LobbyLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(lobby.listen(QHostAddress::LocalHost, 0)); }
    std::unique_ptr<Bot> LoggedIn(const QString& name)
    {
        auto bot = std::make_unique<Bot>(name);
        bot->LogIn(lobby.serverPort());
        EXPECT_TRUE(bot->LoggedIn()) << qPrintable(name);
        return bot;
    }
    // What Ann is told where `player` plays.
    QString Where(const QString& player)
    {
        const QString head = QStringLiteral("Hoster|") + player + u'|';
        ann->lines.clear();
        ann->Send(QStringLiteral("Hoster|") + player);
        if (!WaitUntil([&] { return !ann->lines.filter(QStringLiteral("Hoster|")).isEmpty(); }))
            return QStringLiteral("(no answer)");
        const QString got = ann->lines.filter(QStringLiteral("Hoster|")).first();
        // What the lobby found the player by is what it holds of its clients.
        EXPECT_EQ(lobby.IndexDisagreement(), QString());
        return got.startsWith(head) ? got.mid(head.size()) : got;
    }
    // Whether a page from Ann to `name` reaches `to`.
    bool Paged(const QString& name, Bot& to)
    {
        ann->Send(QStringLiteral("Pageer|") + name);
        return to.WaitFor(QStringLiteral("Pageer|Ann"));
    }

    FakePlatform platform;
    LobbyServer lobby;
    std::unique_ptr<Bot> ann;
};

TEST_F(LobbyLookupTest, LookUpsFollowLoginsListingsSeatsAndLeaving)
{
    ann = LoggedIn(QStringLiteral("Ann"));
    auto hal = LoggedIn(QStringLiteral("Hal"));
    auto kim = LoggedIn(QStringLiteral("Kim"));
    EXPECT_EQ(Where(QStringLiteral("hal")), QString());
    EXPECT_TRUE(Paged(QStringLiteral("HAL"), *hal));

    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    hal->Send(QStringLiteral("Status|2|1|A) Kim"));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("Status|Hal|2|1")));
    const struct
    {
        const char* player;
        const char* game;
    } listed[] = {{"HAL", "Hal"}, {"kIM", "Hal"}, {"Amy", ""}, {"Ann", ""}};
    for (const auto& c : listed)
        EXPECT_EQ(Where(QString::fromLatin1(c.player)), QString::fromLatin1(c.game)) << c.player;
    // A relay line reaches the host by its listed name in any case; one to a listed name it no
    // longer has is not online.
    ann->Send(QStringLiteral("GameOn|hAL|Host|Connect"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Ann|Host|Connect|127.0.0.1|B")));

    // Listed again with a password: its listed name changes; the seats change.
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4|#"));
    hal->Send(QStringLiteral("Status|3|1|A) Amy|B) ann"));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("Status|#Hal|3|1")));
    const struct
    {
        const char* player;
        const char* game;
    } renamed[] = {{"hal", "#Hal"}, {"Kim", ""}, {"AMY", "#Hal"}, {"Ann", "#Hal"}};
    for (const auto& c : renamed)
        EXPECT_EQ(Where(QString::fromLatin1(c.player)), QString::fromLatin1(c.game)) << c.player;
    ann->lines.clear();
    ann->Send(QStringLiteral("GameOn|*Hal|Host|Chat|x"));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("GameOn|*Hal is not online|Error|Relay")));

    // Kim hosts too, seating Amy: Hal's own game comes first for Hal.
    kim->Send(QStringLiteral("HostMe|*7001|1|0|0|0|0|0|0|4"));
    kim->Send(QStringLiteral("Status|2|1|A) Hal"));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("Status|Kim|2|1")));
    EXPECT_EQ(Where(QStringLiteral("Hal")), QStringLiteral("#Hal"));

    // Withdrawn: nobody plays at Hal's; Hal is still found by name, and by Kim's seat.
    hal->Send(QStringLiteral("NoHost"));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("NoHost|#Hal")));
    EXPECT_EQ(Where(QStringLiteral("Amy")), QString());
    EXPECT_EQ(Where(QStringLiteral("hal")), QStringLiteral("Kim"));
    EXPECT_TRUE(Paged(QStringLiteral("hal"), *hal));

    // Gone: not found; the name is free again, in another case.
    kim.reset();
    hal.reset();
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("NoLine|Hal")));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("NoLine|Kim")));
    EXPECT_EQ(Where(QStringLiteral("Hal")), QString());
    ann->lines.clear();
    ann->Send(QStringLiteral("GameOn|Kim|Host|Chat|x"));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("GameOn|Kim is not online|Error|Relay")));
    auto again = LoggedIn(QStringLiteral("HAL"));
    EXPECT_TRUE(Paged(QStringLiteral("hal"), *again));
    again->Send(QStringLiteral("HostMe|*7002|1|0|0|0|0|0|0|4"));
    EXPECT_TRUE(ann->WaitFor(QStringLiteral("HostMe|HAL|127.0.0.1:*7002|1|0|0|0|0|0|0|4")));
    EXPECT_EQ(Where(QStringLiteral("Hal")), QStringLiteral("HAL"));
    EXPECT_FALSE(ann->gone);
}

} // namespace
