#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "HostedTable.h"

#include "assets/Assets.h"

using namespace znkGlobals;

namespace {

class GameChatTest : public HostedTable
{
protected:
    void Enter(const QString& typed)
    {
        game->Send()->setText(typed);
        QTest::keyClick(game->Send(), Qt::Key_Return);
    }
    // Waits for `marker` from the host, so every chat line sent before it has arrived.
    static bool ThroughTo(Peer& peer, const QString& marker)
    {
        return peer.WaitFor(GameLine::Chat(QStringLiteral("[Hosty] ") + marker));
    }
};

TEST_F(GameChatTest, ThePaneOpensWithTheTitleThenStampsAndTrimsLines)
{
    login = run.Start();
    game = Game::Instance();
    ScrollField* chat = game->Chat();
    ASSERT_GE(chat->LineCount(), 1);
    EXPECT_EQ(chat->LineText(0), QStringLiteral("Quillory Online v") + GetVersion());
    EXPECT_EQ(chat->LineText(0), QStringLiteral("Quillory Online v27"));
    EXPECT_TRUE(chat->TimeStamp);

    chat->Add(QStringLiteral("*next"));
    const QString stamped = chat->LineText(chat->LineCount() - 1);
    EXPECT_TRUE(stamped.endsWith(QStringLiteral(" *next"))) << stamped.toStdString();
    EXPECT_NE(stamped, QStringLiteral("*next"));

    // 75 lines stay; the 76th leaves the last 25.
    while (chat->LineCount() < 75)
        chat->Add(QStringLiteral("line ") + QString::number(chat->LineCount()));
    EXPECT_EQ(chat->LineCount(), 75);
    chat->Add(QStringLiteral("the 76th"));
    EXPECT_EQ(chat->LineCount(), 25);
    EXPECT_EQ(ChatLines().last(), QStringLiteral("the 76th"));
}

TEST_F(GameChatTest, TheHostsLineReachesEveryPlayerOnceWithItsName)
{
    Host();
    auto ann = Join(QStringLiteral("Ann"));
    auto bob = Join(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    ann->Take();
    bob->Take();

    Enter(QStringLiteral("   hello there  "));
    EXPECT_EQ(ChatLines().last(), QStringLiteral("[Hosty] hello there"));
    EXPECT_EQ(game->Send()->text(), QString());
    Enter(QStringLiteral("marker"));
    for (Peer* p : {ann.get(), bob.get()}) {
        ASSERT_TRUE(ThroughTo(*p, QStringLiteral("marker")));
        EXPECT_EQ(p->lines.count(GameLine::Chat(QStringLiteral("[Hosty] hello there"))), 1);
    }
}

TEST_F(GameChatTest, ABlankLineSendsNothingAndClearsTheEntry)
{
    Host();
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    ann->Take();
    const int lines = game->Chat()->LineCount();

    for (const char* typed : {"", "    "}) {
        Enter(QLatin1String(typed));
        EXPECT_EQ(game->Send()->text(), QString());
    }
    EXPECT_EQ(game->Chat()->LineCount(), lines);
    Enter(QStringLiteral("marker"));
    ASSERT_TRUE(ThroughTo(*ann, QStringLiteral("marker")));
    EXPECT_EQ(ann->lines.filter(GameLine::Chat(QStringLiteral("[Hosty]"))),
              QStringList{GameLine::Chat(QStringLiteral("[Hosty] marker"))});
}

TEST_F(GameChatTest, CharactersTheWireCannotCarryAreLeftOutBeforeSending)
{
    Host();
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    ann->Take();

    // A paste: the field keeps an accented word whatever follows its first letter.
    game->Send()->setText(QStringLiteral("caf\u00E9 \u00E9\u20AC!"));
    ASSERT_EQ(game->Send()->text(), QStringLiteral("caf\u00E9 \u00E9\u20AC!"));
    QTest::keyClick(game->Send(), Qt::Key_Return);
    EXPECT_EQ(ChatLines().last(), QStringLiteral("[Hosty] caf\u00E9 \u00E9!"));
    EXPECT_TRUE(ann->WaitFor(GameLine::Chat(QStringLiteral("[Hosty] caf\u00E9 \u00E9!"))));
}

TEST_F(GameChatTest, AJoinedPlayersLineGoesToTheHostAndIsShownOnlyWhenItComesBack)
{
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    PlixSocket* client = game->Client();
    client->SetAddress(QStringLiteral("127.0.0.1"));
    client->SetPort(host.serverPort());
    client->Connect();
    ASSERT_TRUE(hostharness::WaitUntil([&] { return client->IsConnected() && host.hasPendingConnections(); }));
    PlixSocket hostEnd(host.nextPendingConnection(), nullptr);
    QStringList received;
    QObject::connect(&hostEnd, &PlixSocket::CmdReceived, [&](const QString& c, const QString& d) { received << c + d; });
    const int lines = game->Chat()->LineCount();

    Enter(QStringLiteral(" hi all "));
    EXPECT_EQ(game->Send()->text(), QString());
    Enter(QStringLiteral("marker"));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return received.contains(GameLine::Chat(QStringLiteral("marker"))); }));
    EXPECT_EQ(received.count(GameLine::Chat(QStringLiteral("hi all"))), 1);
    EXPECT_EQ(game->Chat()->LineCount(), lines);
}

TEST_F(GameChatTest, ALineTypedAwayFromATableGoesNowhere)
{
    const int lines = game->Chat()->LineCount();
    Enter(QStringLiteral("anyone?"));
    EXPECT_EQ(game->Send()->text(), QString());
    EXPECT_EQ(game->Chat()->LineCount(), lines);
}

TEST_F(GameChatTest, TypingIntoThePaneMovesToTheEntryAndLosesThatKey)
{
    game->show();
    game->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(game));
    game->Send()->clear();
    game->Chat()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == game->Chat(); }));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    EXPECT_EQ(QApplication::focusWidget(), game->Send());
    EXPECT_EQ(game->Send()->text(), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
    EXPECT_EQ(game->Send()->text(), QStringLiteral("y"));
    game->Send()->clear();
}

TEST_F(GameChatTest, TheHornSoundsOnEveryTickWhileSoundIsOn)
{
    game->BlowHorn()->setInterval(20);
    auto horns = [&] { return int(std::count(platform.sounds.begin(), platform.sounds.end(), Assets::AOOGA())); };

    game->SetSndPref(0);
    game->BlowHorn()->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return horns() >= 2; }));
    game->BlowHorn()->stop();

    game->SetSndPref(1);
    const int heard = horns();
    QSignalSpy ticks(game->BlowHorn(), &QTimer::timeout);
    game->BlowHorn()->start();
    EXPECT_TRUE(ticks.wait());
    EXPECT_EQ(horns(), heard);
    game->BlowHorn()->stop();
}

} // namespace
