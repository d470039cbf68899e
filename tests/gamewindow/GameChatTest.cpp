/*
 * Tests the game window's chat pane, its entry field and the turn horn on the HostedTable fixture.
 * Most tests host a table, join scripted peers and check both the lines the host shows in its pane
 * and the lines each peer receives. JoinedChatTest turns this round: the window joins a scripted
 * host over a local socket, and the tests check what it sends and what it shows once the host
 * relays it. Lines on one link arrive in order, so a later "marker" or "*sync" line reaching its
 * end shows that every earlier line has arrived. Horn tests count Assets::AOOGA entries in
 * platform.sounds.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "HostedTable.h"
#include "support/PaneText.h"

#include "assets/Assets.h"
#include "protocol/LineFields.h"
#include "widgets/ScrollField.h"

using namespace znkGlobals;

namespace {

class GameChatTest : public HostedTable
{
protected:
    // Sends a line the way a user does: it replaces the entry's text and presses Return, so
    // earlier typing never carries over.
    void Enter(const QString& typed)
    {
        game->Send()->setText(typed);
        QTest::keyClick(game->Send(), Qt::Key_Return);
    }
    // Waits for `marker` from the host, so every chat line sent before it has arrived.
    static bool ThroughTo(Peer& peer, const QString& marker)
    {
        // The host relays its own chat with the "[Hosty] " prefix, so the marker is matched in
        // that form.
        return peer.WaitFor(GameLine::Chat(QStringLiteral("[Hosty] ") + marker));
    }
};

TEST_F(GameChatTest, ThePaneOpensWithTheTitleThenStampsAndTrimsLines)
{
    login = run.Start();
    game = Game::Instance();
    ScrollField* chat = game->Chat();
    ASSERT_GE(chat->LineCount(), 1);
    // Taken together, these two checks require the first line to be the title built from
    // GetVersion, and GetVersion to read 27.
    EXPECT_EQ(chat->LineText(0), QStringLiteral("Quillory Online v") + GetVersion());
    EXPECT_EQ(chat->LineText(0), QStringLiteral("Quillory Online v27"));
    // Stamping is on, so Add stores each line behind a time stamp and LineText returns the stamped
    // text.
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
    // ChatLines gives the kept lines without their stamps, so the newest line compares equal to
    // exactly what was added.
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

    // Leading and trailing spaces are trimmed before the line is shown and sent, and the entry is
    // emptied.
    Enter(QStringLiteral("   hello there  "));
    EXPECT_EQ(ChatLines().last(), QStringLiteral("[Hosty] hello there"));
    EXPECT_EQ(game->Send()->text(), QString());
    Enter(QStringLiteral("marker"));
    for (Peer* p : {ann.get(), bob.get()}) {
        ASSERT_TRUE(ThroughTo(*p, QStringLiteral("marker")));
        // A count of one shows the host sends its own line once to each peer and does not echo it
        // back a second time.
        EXPECT_EQ(p->lines.count(GameLine::Chat(QStringLiteral("[Hosty] hello there"))), 1);
    }
}

TEST_F(GameChatTest, TheHostsOwnLineBringsAScrolledBackPaneToItsEnd)
{
    Host();
    ScrollField* chat = game->Chat();
    game->show();
    for (int i = 0; i < 30; ++i)
        chat->Add(QStringLiteral("*line ") + QString::number(i));
    // Thirty lines overflow the pane, and waiting for it to draw lets the scroll bar's range
    // settle before it is read.
    ASSERT_TRUE(hostharness::WaitUntil([&] { return testsupport::Drawn(*chat); }));
    QScrollBar* bar = chat->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Scrolling to the top puts the reader back in the history.
    chat->SetScrollPosition(0);
    // Someone else's line leaves the reader where they are.
    chat->Add(QStringLiteral("[Ann] not now"));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return testsupport::Drawn(*chat); }));
    EXPECT_EQ(chat->ScrollPosition(), 0);
    // The host's own line, unlike Ann's, brings the pane to its end.
    Enter(QStringLiteral("my own"));
    EXPECT_EQ(ChatLines().last(), QStringLiteral("[Hosty] my own"));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return testsupport::Drawn(*chat); }));
    EXPECT_EQ(bar->value(), bar->maximum());
    // LastScroll is updated to the position the pane jumped to.
    EXPECT_EQ(chat->LastScroll, chat->ScrollPosition());
    // At the end, a new line follows.
    chat->Add(QStringLiteral("[Ann] now"));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return testsupport::Drawn(*chat); }));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(GameChatTest, AJoinedPlayersLineReachesEveryPlayerOnceTheSenderIncluded)
{
    Host();
    auto ann = Join(QStringLiteral("Ann"));
    auto bob = Join(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);

    // Ann sends the bare text, and the host adds her name before showing and relaying it.
    ann->Send(GameLine::Chat(QStringLiteral("hi from Ann")));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return ChatLines().contains(QStringLiteral("[Ann] hi from Ann")); }));
    Enter(QStringLiteral("marker"));
    for (Peer* p : {ann.get(), bob.get()}) {
        ASSERT_TRUE(ThroughTo(*p, QStringLiteral("marker")));
        // The sender also gets her own line back, once.
        EXPECT_EQ(p->lines.count(GameLine::Chat(QStringLiteral("[Ann] hi from Ann"))), 1);
    }
    EXPECT_EQ(ChatLines().count(QStringLiteral("[Ann] hi from Ann")), 1);
}

TEST_F(GameChatTest, ABlankLineSendsNothingAndClearsTheEntry)
{
    Host();
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    ann->Take();
    const int lines = game->Chat()->LineCount();

    // Both the empty and the all-space entry trim to nothing: the entry clears and no line is
    // shown or sent.
    for (const char* typed : {"", "    "}) {
        Enter(QLatin1String(typed));
        EXPECT_EQ(game->Send()->text(), QString());
    }
    EXPECT_EQ(game->Chat()->LineCount(), lines);
    Enter(QStringLiteral("marker"));
    ASSERT_TRUE(ThroughTo(*ann, QStringLiteral("marker")));
    // Filtering on the host's prefix shows that only the marker reached Ann, so neither blank
    // entry went out.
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
    // The euro sign is dropped while both accented letters stay, in the host's pane and in what
    // Ann receives alike.
    EXPECT_EQ(ChatLines().last(), QStringLiteral("[Hosty] caf\u00E9 \u00E9!"));
    EXPECT_TRUE(ann->WaitFor(GameLine::Chat(QStringLiteral("[Hosty] caf\u00E9 \u00E9!"))));
}

// A seated player pours chat at the table within its allowance. The host keeps every line as it
// comes, in order with the lines after it and its own, and lays the pane out at a person's pace
// rather than line by line; once it has drawn, the pane shows what it keeps.
TEST_F(GameChatTest, ABurstOfTableChatIsKeptInOrderAndDrawnAtAPersonsPace)
{
    Host();
    game->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(game));
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    ScrollField* chat = game->Chat();
    // The 2000 chat lines go out as one GameLine::Lines write, so they reach the host as a single
    // burst.
    const auto burstLine = [](int k) { return QStringLiteral("line %1 of a burst").arg(k); };
    QStringList burst;
    for (int k = 1; k <= 2000; ++k)
        burst << GameLine::Chat(burstLine(k));
    // Each change in the document's block count marks one rebuild of the pane, which the test uses
    // to measure how often it was laid out.
    const QSignalSpy edits(chat->document(), &QTextDocument::blockCountChanged);
    QElapsedTimer clock;
    clock.start();
    ann->Send(GameLine::Lines(burst));
    const QString last = QStringLiteral("[Ann] ") + burstLine(2000);
    ASSERT_TRUE(hostharness::WaitUntil([&] { return ChatLines().contains(last); }, testsupport::kStreamWait));
    const qint64 ms = clock.elapsed();
    // Edits that changed the pane's line count: at most one a draw.
    EXPECT_LE(edits.count(), 1 + ms / 200) << ms << " ms";

    ann->Send(GameLine::Chat(QStringLiteral("after it")));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return ChatLines().contains(QStringLiteral("[Ann] after it")); }));
    Enter(QStringLiteral("mine"));
    // The pane trims to its newest lines, so the kept burst lines are the tail of the 2000,
    // followed by Ann's "after it" and the host's "mine".
    const QStringList kept = ChatLines();
    ASSERT_GE(kept.size(), 25);
    const qsizetype from = kept.size() - 2;
    for (qsizetype k = 0; k < from; ++k)
        EXPECT_EQ(kept[k], QStringLiteral("[Ann] ") + burstLine(2000 - int(from) + 1 + int(k))) << k;
    EXPECT_EQ(kept.mid(from), (QStringList{QStringLiteral("[Ann] after it"), QStringLiteral("[Hosty] mine")}));
    // The document may lag the kept lines until the pane next draws, so the test waits until its
    // block count and last block match.
    ASSERT_TRUE(hostharness::WaitUntil([&] {
        const QTextDocument* doc = chat->document();
        return doc->blockCount() == chat->LineCount() && doc->lastBlock().text() == chat->LineText(chat->LineCount() - 1);
    }));
    // Once drawn, every block of the document equals the kept line at the same index.
    for (int k = 0; k < chat->LineCount(); ++k)
        EXPECT_EQ(chat->document()->findBlockByNumber(k).text(), chat->LineText(k)) << k;
}

// This copy joined as "Ann", through the Join button, to a scripted host over 127.0.0.1.
class JoinedChatTest : public GameChatTest
{
protected:
    // Joins as a player would: it picks connect panel 0, fills in the name and the server's
    // address, and presses Join; then it accepts the connection on the scripted server and wraps
    // it in a PlixSocket.
    void SetUp() override
    {
        GameChatTest::SetUp();
        // Port 0 lets the system choose a free port, which serverPort then reports for the join
        // address.
        ASSERT_TRUE(host.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        login->ConnectPanel()->SetValue(0);
        login->JoinName()->setText(QStringLiteral("Ann"));
        login->JoinIP()->setText(QStringLiteral("127.0.0.1:") + QString::number(host.serverPort()));
        login->JoinButton_Action();
        ASSERT_TRUE(hostharness::WaitUntil([&] { return host.hasPendingConnections(); }));
        hostEnd = new PlixSocket(host.nextPendingConnection(), &host);
        QObject::connect(hostEnd, &PlixSocket::CmdReceived, [this](const QString& c, const QString& d) {
            // Every command is recorded as its head followed by its data, the same form GameLine
            // builds.
            received << c + d;
            // A current host seeds the link from the player's identification.
            if (c == GameLine::Head::Usr3 && !hostEnd->Seeded())
                hostEnd->SeedLink(LineFields(d).Text(2));
        });
        // The host answers only after the player has identified as "Ann".
        ASSERT_TRUE(hostharness::WaitUntil([&] { return received.contains(GameLine::Usr2(QStringLiteral("Ann"))); }));
        hostEnd->Send(GameLine::Chat(GameLine::Connected()));
        ASSERT_TRUE(hostharness::WaitUntil([&] { return hostEnd->Seeded(); }));
        // The welcome goes through FromHost, so it has been applied before any test starts.
        ASSERT_TRUE(FromHost(GameLine::Chat(GameLine::Welcome(QStringLiteral("27")))));
        // Clearing the record leaves each test with only the lines it causes itself.
        received.clear();
    }
    void TearDown() override
    {
        game->StopGame(true);
        GameChatTest::TearDown();
    }
    // The host's line, and everything before it, applied by this copy.
    bool FromHost(const QString& line)
    {
        // Counting, not just looking for "*sync", is needed because lines from earlier calls stay
        // in the pane; one more than before means this call's line, sent just ahead of it, was
        // applied.
        const int before = ChatLines().count(QStringLiteral("*sync"));
        hostEnd->Send(GameLine::Lines({line, GameLine::Chat(QStringLiteral("*sync"))}));
        return hostharness::WaitUntil([&] { return ChatLines().count(QStringLiteral("*sync")) > before; });
    }

    QTcpServer host;
    PlixSocket* hostEnd = nullptr;
    QStringList received;
};

TEST_F(JoinedChatTest, TheLineGoesToTheHostAndIsShownOnlyWhenItComesBack)
{
    const int lines = game->Chat()->LineCount();
    Enter(QStringLiteral(" hi all "));
    EXPECT_EQ(game->Send()->text(), QString());
    Enter(QStringLiteral("marker"));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return received.contains(GameLine::Chat(QStringLiteral("marker"))); }));
    // The host receives the trimmed text once.
    EXPECT_EQ(received.count(GameLine::Chat(QStringLiteral("hi all"))), 1);
    // A joined copy does not show its own line when sending it.
    EXPECT_EQ(game->Chat()->LineCount(), lines);

    // The line appears only when the host relays it with the sender's name.
    ASSERT_TRUE(FromHost(GameLine::Chat(QStringLiteral("[Ann] hi all"))));
    EXPECT_EQ(ChatLines().count(QStringLiteral("[Ann] hi all")), 1);
}

TEST_F(JoinedChatTest, TheOwnLineComingBackIsShownToAReaderWhoScrolledBack)
{
    ScrollField* chat = game->Chat();
    game->show();
    for (int i = 0; i < 30; ++i)
        chat->Add(QStringLiteral("*line ") + QString::number(i));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return testsupport::Drawn(*chat); }));
    QScrollBar* bar = chat->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    chat->SetScrollPosition(0);
    ASSERT_TRUE(FromHost(GameLine::Chat(QStringLiteral("[Bob] not now"))));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return testsupport::Drawn(*chat); }));
    // Another player's line leaves the reader above the end.
    EXPECT_LT(bar->value(), bar->maximum());
    Enter(QStringLiteral("mine"));
    ASSERT_TRUE(FromHost(GameLine::Chat(QStringLiteral("[Ann] mine"))));
    // The "*sync" line comes after Ann's own line, and the pane still ends at the bottom.
    EXPECT_EQ(ChatLines().last(), QStringLiteral("*sync"));
    EXPECT_TRUE(ChatLines().contains(QStringLiteral("[Ann] mine")));
    ASSERT_TRUE(hostharness::WaitUntil([&] { return testsupport::Drawn(*chat); }));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(JoinedChatTest, TheHornRunsFromTheHostsTurnLineForThisPlayerToTheNext)
{
    // Preference 0 lets the horn sound, as the tick test shows; the 20 ms interval makes two horns
    // come quickly.
    game->SetSndPref(0);
    game->BlowHorn()->setInterval(20);
    auto horns = [&] { return int(std::count(platform.sounds.begin(), platform.sounds.end(), Assets::AOOGA())); };
    // The host names this player's seat first, then the others.
    ASSERT_TRUE(FromHost(GameLine::Lines({GameLine::AddP(QStringLiteral("Ann")), GameLine::AddP(QStringLiteral("Hosty"))})));
    // Ann was named first, so she holds seat 0.
    ASSERT_EQ(SeatOf(QStringLiteral("Ann")), 0);

    ASSERT_TRUE(FromHost(GameLine::Turn(QStringLiteral("Hosty"))));
    // Another player's turn leaves the horn off; Ann's own turn starts it, and the next turn stops
    // it.
    EXPECT_FALSE(game->BlowHorn()->isActive());
    ASSERT_TRUE(FromHost(GameLine::Turn(QStringLiteral("Ann"))));
    EXPECT_TRUE(game->BlowHorn()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return horns() >= 2; }));
    ASSERT_TRUE(FromHost(GameLine::Turn(QStringLiteral("Hosty"))));
    EXPECT_FALSE(game->BlowHorn()->isActive());
}

TEST_F(GameChatTest, ALineTypedAwayFromATableGoesNowhere)
{
    // This test never hosts, so there is no table: the entry clears and the pane keeps its line
    // count.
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

    // The first key pressed in the pane moves focus to the entry but is not typed into it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    EXPECT_EQ(QApplication::focusWidget(), game->Send());
    EXPECT_EQ(game->Send()->text(), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
    // The next key lands in the entry, lower case since no modifier is held.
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

    // With preference 1 the timer still ticks but adds no horn.
    game->SetSndPref(1);
    const int heard = horns();
    QSignalSpy ticks(game->BlowHorn(), &QTimer::timeout);
    game->BlowHorn()->start();
    EXPECT_TRUE(ticks.wait());
    EXPECT_EQ(horns(), heard);
    game->BlowHorn()->stop();
}

TEST_F(GameChatTest, TheHostsHornRunsOnItsOwnTurnsOnlyWhileOnline)
{
    game->SetSndPref(0);
    game->BlowHorn()->setInterval(20);
    auto horns = [&] { return int(std::count(platform.sounds.begin(), platform.sounds.end(), Assets::AOOGA())); };
    Host();
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    // Going online is done by setting the global directly, and it is reset at the end so later
    // tests do not see it.
    isOnline = true;
    ASSERT_TRUE(Choose(game->GameStart()));
    // ChangeTurn is called at most twice, until the host's seat 0 has the turn.
    for (int i = 0; i < 2 && TurnIdx != 0; ++i)
        game->ChangeTurn();
    ASSERT_EQ(TurnIdx, 0);
    EXPECT_TRUE(game->BlowHorn()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return horns() >= 2; }));

    // Passing the turn silences it.
    game->ChangeTurn();
    ASSERT_NE(TurnIdx, 0);
    EXPECT_FALSE(game->BlowHorn()->isActive());

    // Offline the host's own turn stays quiet.
    isOnline = false;
    // Offline, the turn comes back to the host with no horn.
    game->ChangeTurn();
    ASSERT_EQ(TurnIdx, 0);
    EXPECT_FALSE(game->BlowHorn()->isActive());

    isOnline = true;
    // Two changes bring the turn back to the host with the window online, so the horn runs again
    // until StopGame stops it.
    game->ChangeTurn();
    game->ChangeTurn();
    ASSERT_TRUE(game->BlowHorn()->isActive());
    game->StopGame(false);
    EXPECT_FALSE(game->BlowHorn()->isActive());
    isOnline = false;
}

} // namespace
