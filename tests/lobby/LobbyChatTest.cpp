#include "LobbyHarness.h"
#include "assets/Assets.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

using ChatTest = LobbyTest;

QString LastLine(const ScrollField* pane)
{
    return pane->LineText(pane->LineCount() - 1);
}

// The pane's lines without their time prefix.
QStringList Lines(const ScrollField* pane)
{
    QStringList lines;
    for (int k = 0; k < pane->LineCount(); ++k)
        lines << pane->LineText(k);
    return lines;
}

TEST_F(ChatTest, ChatAndPagesTravelBetweenPlayers)
{
    Bot bob(QStringLiteral("Bob"));
    bob.LogIn(lobby.serverPort());
    ASSERT_TRUE(bob.LoggedIn());
    bob.Send(QStringLiteral("ChatMe"));
    ASSERT_TRUE(Online());
    ASSERT_TRUE(WaitUntil([&] {
        const int row = login->GetOnlineIdx(QStringLiteral("Bob"));
        return row >= 0 && login->OnlinePlayers()->HasRowPicture(row);
    }));

    // Bob speaks; a "|" in the text stays in the text.
    bob.Send(QStringLiteral("ChatMe|hello there|and more"));
    ASSERT_TRUE(WaitUntil([&] { return LastLine(login->PlixChat()).endsWith(QLatin1String("[Bob] hello there|and more")); }));

    // Ann speaks: the lobby carries it back, the entry is emptied, nothing is shown locally first.
    login->PlixSend()->setText(QStringLiteral("  hi Bob  "));
    login->PlixSend_EnterKey();
    EXPECT_EQ(login->PlixSend()->text(), QString());
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("ChatMe|Ann|hi Bob")));
    // Accented letters travel; what no line can carry is left out.
    login->PlixSend()->setText(QStringLiteral("\u00e7a va, Jos\u00e9\u2603"));
    login->PlixSend_EnterKey();
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("ChatMe|Ann|\u00e7a va, Jos\u00e9")));
    // Blanks send nothing.
    login->PlixSend()->setText(QStringLiteral("    "));
    login->PlixSend_EnterKey();
    EXPECT_EQ(login->PlixSend()->text(), QString());

    // A Control-click on Bob's smiley pages him, once per 10 seconds.
    ListBox* players = login->OnlinePlayers();
    const int row = login->GetOnlineIdx(QStringLiteral("Bob"));
    const QPoint smiley = players->visualRect(players->model()->index(row, 0)).center();
    const int beeps = platform.beeps;
    QTest::mouseClick(players->viewport(), Qt::LeftButton, Qt::ControlModifier, smiley);
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("Pageer|Ann")));
    EXPECT_EQ(platform.beeps, beeps);
    EXPECT_EQ(players->ListIndex(), -1);
    QTest::mouseClick(players->viewport(), Qt::LeftButton, Qt::ControlModifier, smiley);
    EXPECT_EQ(platform.beeps, beeps + 1);
    // Later than 10 seconds it pages again.
    login->LastPage -= 11;
    bob.lines.clear();
    QTest::mouseClick(players->viewport(), Qt::LeftButton, Qt::ControlModifier, smiley);
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("Pageer|Ann")));
    // Without Control: no beep, no selection, no page.
    login->LastPage = 0;
    bob.lines.clear();
    QTest::mouseClick(players->viewport(), Qt::LeftButton, Qt::NoModifier, smiley);
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_EQ(players->ListIndex(), -1);
    // A page would have left before a line typed after the click.
    login->PlixSend()->setText(QStringLiteral("after the click"));
    login->PlixSend_EnterKey();
    ASSERT_TRUE(bob.WaitFor(QStringLiteral("ChatMe|Ann|after the click")));
    EXPECT_FALSE(bob.Has(QStringLiteral("Pageer|Ann")));

    // Bob pages Ann: a line in the table's chat.
    bob.Send(QStringLiteral("Pageer|Ann"));
    ASSERT_TRUE(WaitUntil([&] { return LastLine(game->Chat()).endsWith(QLatin1String("*Page received from: Bob")); }));

    // Bob hides his lobby window, then turns his chat off.
    bob.Send(QStringLiteral("ChatNo"));
    ASSERT_TRUE(WaitUntil([&] {
        const QTableWidgetItem* it = players->item(login->GetOnlineIdx(QStringLiteral("Bob")), 0);
        return it && it->icon().pixmap(16).toImage() == QIcon(*login->SmileyGray()).pixmap(16).toImage();
    }));
    bob.Send(QStringLiteral("NoChat"));
    ASSERT_TRUE(WaitUntil([&] { return !players->HasRowPicture(login->GetOnlineIdx(QStringLiteral("Bob"))); }));
    // Paging a player without a picture beeps.
    const int before = platform.beeps;
    QTest::mouseClick(players->viewport(), Qt::LeftButton, Qt::ControlModifier, smiley);
    EXPECT_EQ(platform.beeps, before + 1);
}

TEST_F(ChatTest, SwitchingTheChatOnAndOff)
{
    Bot bob(QStringLiteral("Bob"));
    bob.LogIn(lobby.serverPort());
    ASSERT_TRUE(bob.LoggedIn());
    ASSERT_TRUE(Online());
    ASSERT_TRUE(bob.WaitFor(QStringLiteral("ChatMe|Ann")));

    login->ChatPref_Action(1);
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("NoChat|Ann")));
    EXPECT_EQ(Lines(login->PlixChat()).size(), 2);
    EXPECT_EQ(login->PlixChat()->LineText(0), QStringLiteral("ZNK v") + GetVersion());
    EXPECT_TRUE(LastLine(login->PlixChat()).endsWith(QLatin1String("*Chat OFF")));
    EXPECT_FALSE(login->PlixSend()->isEnabled());
    EXPECT_TRUE(login->ChatPref(1)->Checked());
    EXPECT_FALSE(login->ChatPref(0)->Checked());

    // With the chat off, lines are dropped but pictures still change. The picture comes with
    // the later line: once it shows, the chat line has been dealt with.
    bob.Send(QStringLiteral("ChatMe|unseen"));
    bob.Send(QStringLiteral("ChatMe"));
    ASSERT_TRUE(WaitUntil([&] { return login->OnlinePlayers()->HasRowPicture(login->GetOnlineIdx(QStringLiteral("Bob"))); }));
    EXPECT_FALSE(Lines(login->PlixChat()).join(u'\n').contains(QLatin1String("unseen")));

    bob.lines.clear();
    login->ChatPref_Action(0);
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("ChatMe|Ann")));
    EXPECT_TRUE(LastLine(login->PlixChat()).endsWith(QLatin1String("*Chat ON")));
    EXPECT_TRUE(login->PlixSend()->isEnabled());
}

TEST_F(ChatTest, OfflineTheChatSendsNothing)
{
    ASSERT_FALSE(isOnline);
    login->DockChat(1);
    EXPECT_EQ(Lines(login->PlixChat()), QStringList{QStringLiteral("ZNK v") + GetVersion()});
    login->DockChat(0);
    EXPECT_EQ(Lines(login->PlixChat()), QStringList{QStringLiteral("ZNK v") + GetVersion()});
    EXPECT_TRUE(login->PlixSend()->isEnabled());
    login->PlixSend()->setText(QStringLiteral("nobody hears"));
    login->PlixSend_EnterKey();
    EXPECT_EQ(login->PlixSend()->text(), QString());
}

TEST_F(ChatTest, TypingIntoThePaneGoesToTheEntry)
{
    // Active for keys, whatever the tests before did with the window.
    ASSERT_NO_FATAL_FAILURE(ActivateLogin());
    login->PlixChat()->setFocus();
    QTest::keyClick(login->PlixChat(), Qt::Key_A);
    EXPECT_EQ(login->PlixChat()->LineCount(), 1);
    EXPECT_TRUE(login->PlixSend()->hasFocus() || QApplication::focusWidget() == login->PlixSend());
}

} // namespace
