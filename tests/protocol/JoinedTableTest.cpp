/*
 * Tests how a joined table applies the host's protocol lines to its own state and widgets: rules
 * (Pref, RBWP), seats (AddP, RemP), scores and statuses, deals (Game, Deal), the pile (DisC),
 * books (Book, Undo, NoBo), feet and winners. The fixture joins and seats Dot, Bo and Cy, in that
 * order. ChatOf applies a group of lines and returns only the chat lines they added, and Error
 * builds the line a refused command leaves. Book slots are addressed as 12 times the seat plus the
 * slot, so Bo's slot 4 is Books(16) and Cy's slot 5 is Books(29).
 */
#include <QWindow>
#include <QScreen>
#include "support/QtPrint.h"
#include "ScriptedHost.h"
#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "shell/AppMenus.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"

using namespace scripted;
using namespace znkGlobals;

namespace {

// Eleven card values, from 1 upward in steps of 4, used as a whole dealt hand.
const QString kHand = QStringLiteral("1|5|9|13|17|21|25|29|33|37|41");

// A joined table with Bo and Cy seated besides the local player Dot.
class JoinedTable : public JoinTest
{
protected:
    void SetUp() override
    {
        JoinTest::SetUp();
        ASSERT_TRUE(Joined());
        // Dot is the joined player's own name, so its AddP fills seat 0 and Bo and Cy take seats 1
        // and 2.
        ASSERT_TRUE(Apply({QStringLiteral("|AddP|Dot"), QStringLiteral("|AddP|Bo"), QStringLiteral("|AddP|Cy")}));
    }

    // The chat lines a group of host lines adds, applied together.
    QStringList ChatOf(const QStringList& lines)
    {
        // Counting the chat lines before applying lets the result hold only what this group added;
        // a group that fails to apply returns a marker no expected list matches.
        const int from = ChatLines();
        if (!Apply(lines))
            return {QStringLiteral("<not applied>")};
        return ChatSince(from);
    }
    static QStringList Error(const char* command)
    {
        // For example, Error("Pref") yields "*Error processing 'Pref' command".
        return {QStringLiteral("*Error processing '") + QLatin1String(command) + QStringLiteral("' command")};
    }
    QStringList HandValues() const
    {
        QStringList values;
        for (const CardID& card : game->Hand()->Cards)
            values << QString::number(card.Value);
        return values;
    }
};

TEST_F(JoinedTable, RulesRoundAndMinimumComeFromPref)
{
    game->HasPref = false;
    // The seven Pref fields are the five rules shown in column 0 of Options rows 0 to 4, then the
    // round index, then the points needed to play. Here "1|1|1|0|3|2|90" gives those cells 1, 1,
    // 1, 0 and 3, RoundIdx 2 and PtP 90.
    ASSERT_TRUE(Apply({QStringLiteral("|RBWP|2|1|0|0"), QStringLiteral("|Pref|1|1|1|0|3|2|90")}));
    EXPECT_TRUE(game->HasPref);
    EXPECT_EQ(RoundIdx, 2);
    EXPECT_EQ(game->PtP, 90);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Options.Cell(row, 0), QString::number(QList<int>{1, 1, 1, 0, 3}[row])) << row;
    // Column 2 holds the readable text of the rule; row 4 is the discards rule.
    EXPECT_EQ(Options.Cell(4, 2), RuleItemText(DiscardsRule, 3));
    // The book rules start over until the host's "|RBWP|" follows.
    EXPECT_EQ(Options.Cell(5, 0), QStringLiteral("0"));
    EXPECT_EQ(Options.Cell(5, 3), QStringLiteral("0"));
}

TEST_F(JoinedTable, APrefThatDoesNotFitChangesNothing)
{
    // The cases have six fields, eight fields, a round of 5 and a round of -1. Each is refused as
    // a whole, with HasPref, RoundIdx and PtP left as they were.
    for (const char* data : {"0|0|0|0|0|1", "0|0|0|0|0|1|50|7", "0|0|0|0|0|5|50", "0|0|0|0|0|-1|50"}) {
        SCOPED_TRACE(data);
        game->HasPref = false;
        RoundIdx = 1;
        game->PtP = 50;
        EXPECT_EQ(ChatOf({QStringLiteral("|Pref|") + QLatin1String(data)}), Error("Pref"));
        EXPECT_FALSE(game->HasPref);
        EXPECT_EQ(RoundIdx, 1);
        EXPECT_EQ(game->PtP, 50);
    }
}

TEST_F(JoinedTable, ARuleTheTableRefusesEndsTheLink)
{
    // Sent raw and waited for, because a refused rule value (9 in row 4) ends the link instead of
    // only posting an error.
    host->Send(QStringLiteral("|Pref|0|0|0|0|9|1|50"));
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    // The error line comes first, directly followed by the disconnect line.
    EXPECT_TRUE(Chat().contains(QLatin1String("*Game Error: Host sent invalid game option\n*Disconnected by host")))
        << Chat().toStdString();
    EXPECT_TRUE(host->WaitClosed());
}

TEST_F(JoinedTable, BookRulesAndPartnershipFromRBWP)
{
    // "2|1|1|1" sets the book counts in row 5 (column 0 "2", column 3 "1", with "3/2" as its text)
    // and the partnership flag in row 2, column 3.
    EXPECT_EQ(ChatOf({QStringLiteral("|RBWP|2|1|1|1")}), QStringList{});
    EXPECT_EQ(Options.Cell(5, 0), QStringLiteral("2"));
    EXPECT_EQ(Options.Cell(5, 3), QStringLiteral("1"));
    EXPECT_EQ(Options.Cell(5, 2), QStringLiteral("3/2"));
    EXPECT_EQ(Options.Cell(2, 3), QStringLiteral("1"));
    EXPECT_TRUE(game->Books(0)->LockLeft);
    // With partners, seat 1's book row is disabled because seat 1 has no row of its own.
    EXPECT_FALSE(game->Books(12 + 5)->Enabled);   // partners: seat 1 has no row of its own

    // Clearing the rules first means each refused case below can be checked against a known "0".
    ASSERT_TRUE(Apply({QStringLiteral("|RBWP|0|0|0|0")}));
    EXPECT_TRUE(game->Books(12 + 5)->Enabled);
    // The cases are a field out of range, a negative field, a missing field, a first field of 4, a
    // negative second field and an overflowing number; each is refused and leaves row 5 at "0".
    for (const char* data : {"1|1|3|0", "1|1|-1|0", "1|1|1", "4|0|0|0", "0|-1|0|0", "2147483647|0|0|0"}) {
        SCOPED_TRACE(data);
        EXPECT_EQ(ChatOf({QStringLiteral("|RBWP|") + QLatin1String(data)}), Error("RBWP"));
        EXPECT_EQ(Options.Cell(5, 0), QStringLiteral("0"));
    }
}

TEST_F(JoinedTable, ScoresAndStatusesGoToTheNamedSeat)
{
    // Names are matched regardless of case: "dot" reaches seat 0.
    EXPECT_EQ(ChatOf({QStringLiteral("|Scor|Bo|Score[120]"), QStringLiteral("|Host|Cy|[ 5 cards in Hand ]"),
                      QStringLiteral("|Scor|dot|[Waiting to Join]")}),
              QStringList{});
    EXPECT_EQ(game->ScoreMsg(1)->text(), QStringLiteral("Score[120]"));
    EXPECT_EQ(game->HostMsg(2)->text(), QStringLiteral("[ 5 cards in Hand ]"));
    EXPECT_EQ(game->ScoreMsg(0)->text(), QStringLiteral("[Waiting to Join]"));

    // An unknown name, a missing text or an extra field make Scor post an error.
    EXPECT_EQ(ChatOf({QStringLiteral("|Scor|Zed|Score[1]")}), Error("Scor"));
    EXPECT_EQ(ChatOf({QStringLiteral("|Scor|Bo")}), Error("Scor"));
    EXPECT_EQ(ChatOf({QStringLiteral("|Scor|Bo|a|b")}), Error("Scor"));
    // A status for nobody, or with a bar in it, is dropped without a word.
    EXPECT_EQ(ChatOf({QStringLiteral("|Host|Zed|x"), QStringLiteral("|Host|Cy|a|b")}), QStringList{});
    EXPECT_EQ(game->HostMsg(2)->text(), QStringLiteral("[ 5 cards in Hand ]"));
}

TEST_F(JoinedTable, SeatsAreTakenInOrderAndTheOwnNameFillsSeatZero)
{
    EXPECT_EQ(PlayerList[0], QStringLiteral("Dot"));
    EXPECT_EQ(PlayerList[1], QStringLiteral("Bo"));
    EXPECT_EQ(PlayerList[2], QStringLiteral("Cy"));
    EXPECT_EQ(game->PlayerName(1)->text(), QStringLiteral("Bo"));
    // Di takes the last of the four seats; Ed finds none left, and that is the only chat line the
    // group adds.
    EXPECT_EQ(ChatOf({QStringLiteral("|AddP|Di"), QStringLiteral("|AddP|Ed")}),
              QStringList{QStringLiteral("*Error adding Player: Ed")});
    EXPECT_EQ(PlayerList[3], QStringLiteral("Di"));

    // Removing a name nobody holds is silent. An emptied seat shows the waiting text in place of a
    // name.
    EXPECT_EQ(ChatOf({QStringLiteral("|RemP|Cy"), QStringLiteral("|RemP|Zed")}), QStringList{});
    EXPECT_TRUE(PlayerList[2].isEmpty());
    EXPECT_EQ(game->PlayerName(2)->text(), QStringLiteral("[ Waiting for Player ]"));
}

TEST_F(JoinedTable, APlayerLeavingOnTurnTakesBackTheBooksOfItsTurn)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand, QStringLiteral("|Turn|Bo"), QStringLiteral("|Book|Bo|4|17|18|19")}));
    ASSERT_EQ(game->Books(12 + 4)->Cards.size(), 3);
    // Bo is on turn when it leaves, so the book it laid this turn is emptied.
    ASSERT_TRUE(Apply({QStringLiteral("|RemP|Bo")}));
    EXPECT_TRUE(game->Books(12 + 4)->Cards.isEmpty());
}

TEST_F(JoinedTable, FeetTakenUpAndStillDown)
{
    // SoFo enables the named player's foot and NoFo disables it; an unknown name makes either
    // command post an error.
    EXPECT_EQ(ChatOf({QStringLiteral("|SoFo|Bo")}), QStringList{});
    EXPECT_TRUE(game->Foot(1)->Enabled);
    EXPECT_EQ(ChatOf({QStringLiteral("|NoFo|Bo")}), QStringList{});
    EXPECT_FALSE(game->Foot(1)->Enabled);
    EXPECT_EQ(ChatOf({QStringLiteral("|NoFo|Zed")}), Error("NoFo"));
    EXPECT_EQ(ChatOf({QStringLiteral("|SoFo|Zed")}), Error("SoFo"));
}

TEST_F(JoinedTable, TakingUpAFootCommitsTheBooksOfThePlayerOnTurn)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand, QStringLiteral("|Turn|Bo"), QStringLiteral("|Book|Bo|4|17|18|19")}));
    // A book laid this turn starts with CardStart at 1, so it can still be taken back. NoFo for
    // the player on turn moves it to 0, and after that it can no longer be taken back.
    EXPECT_EQ(game->Books(12 + 4)->CardStart, 1);
    ASSERT_TRUE(Apply({QStringLiteral("|NoFo|Bo")}));
    EXPECT_EQ(game->Books(12 + 4)->CardStart, 0);
}

TEST_F(JoinedTable, UntakenFeetAreListedInTheChat)
{
    // "OhFo|Cy" carries no cards and adds no line, so only the own foot and Bo's foot are listed.
    EXPECT_EQ(ChatOf({QStringLiteral("|Foot|1|53"), QStringLiteral("|OhFo|Bo|49|6"), QStringLiteral("|OhFo|Cy")}),
              (QStringList{QStringLiteral("*Your Foot: 3 Joker"), QStringLiteral("*Bo's Foot: 2 4")}));
}

TEST_F(JoinedTable, WinnersGetFireworks)
{
    // Each winner's foot is marked with LockLeft, the fireworks timer starts and the winners'
    // sound is played; Dot's foot stays unmarked.
    ASSERT_TRUE(Apply({QStringLiteral("|Wnrs|Bo"), QStringLiteral("|Wnrs|Cy")}));
    EXPECT_TRUE(game->ShowFireworks()->isActive());
    EXPECT_TRUE(game->Foot(1)->LockLeft);
    EXPECT_TRUE(game->Foot(2)->LockLeft);
    EXPECT_FALSE(game->Foot(0)->LockLeft);
    EXPECT_NE(std::find(platform.sounds.begin(), platform.sounds.end(), Assets::Overfx()), platform.sounds.end());
}

TEST_F(JoinedTable, AShuffleOfDiscardsLowersThePileCount)
{
    // The shuffle notice is read from the chat: 12 discards shuffled away take the count from 20
    // to 8, while a deck shuffle leaves the count alone.
    DisCount = 20;
    ASSERT_TRUE(Apply({GameLine::Chat(GameLine::ShufflingDiscards(12))}));
    EXPECT_EQ(DisCount, 8);
    ASSERT_TRUE(Apply({GameLine::Chat(GameLine::ShufflingDecks(2))}));
    EXPECT_EQ(DisCount, 8);
    EXPECT_NE(std::find(platform.sounds.begin(), platform.sounds.end(), Assets::Shufflefx()), platform.sounds.end());
    // A count the pile cannot give back leaves it empty, never below.
    ASSERT_TRUE(Apply({GameLine::Chat(QStringLiteral("*Shuffling 2147483647 Discards..."))}));
    EXPECT_EQ(DisCount, 0);
}

TEST_F(JoinedTable, BookLinesLayTakeBackAndMarkBooks)
{
    // Undo with a start of 2 moves the book's take-back point; NoBo then takes back the book,
    // leaving only 17.
    ASSERT_TRUE(Apply({QStringLiteral("|Book|Bo|4|17|18|19"), QStringLiteral("|Undo|Bo|4|2")}));
    BookCanvas* book = game->Books(12 + 4);
    EXPECT_EQ(book->Cards, (QVector<int32_t>{17, 18, 19}));
    EXPECT_EQ(book->CardStart, 2);
    ASSERT_TRUE(Apply({QStringLiteral("|NoBo|Bo|4")}));
    EXPECT_EQ(book->Cards, QVector<int32_t>{17});
    // The refused cases are slot 12 (out of range), slot -1, a start of 2 on a one-card book, a
    // start of -1, an unknown player and a missing start. None of them moves CardStart from the 0
    // where NoBo left it.
    for (const char* data : {"Bo|12|0", "Bo|-1|0", "Bo|4|2", "Bo|4|-1", "Zed|4|0", "Bo|4"}) {
        SCOPED_TRACE(data);
        EXPECT_EQ(ChatOf({QStringLiteral("|Undo|") + QLatin1String(data)}), Error("Undo"));
    }
    EXPECT_EQ(book->CardStart, 0);
}

TEST_F(JoinedTable, BothStrikeLinesOfATwoPlayerTableArePaintedAtTheDeal)
{
    // What the window shows is what its backing store holds, not a fresh rendering.
    game->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(game));
    ASSERT_TRUE(Apply({QStringLiteral("|RemP|Cy")}));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand, QStringLiteral("|Turn|Bo")}));
        // Posted paint events are delivered before grabbing, so the backing store holds this
        // deal's painting.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage shown = game->windowHandle()->screen()->grabWindow(game->winId()).toImage();
        ASSERT_FALSE(shown.isNull());
        for (int seat : {2, 3}) {
            const LineControl* strike = game->Strike(seat);
            ASSERT_TRUE(strike->isVisible());
            // The grab is in device pixels, so the widget's top-middle point is scaled by the
            // image's pixel ratio.
            const QPoint at = strike->mapTo(game, QPoint(strike->width() / 2, 0)) * shown.devicePixelRatio();
            // With Cy removed, seats 2 and 3 are empty, and each must show its red strike line on
            // both deals.
            EXPECT_EQ(shown.pixelColor(at), QColor(0xFF, 0x00, 0x00)) << "seat " << seat;
        }
    }
}

TEST_F(JoinedTable, ADealStartsTheRoundAndALaterDealClearsTheTable)
{
    // Cleared beforehand to show that a deal turns sound effects back on.
    SndFX = false;
    ASSERT_TRUE(Apply({QStringLiteral("|RemP|Cy"), QStringLiteral("|Game|") + kHand}));
    EXPECT_TRUE(GameOn);
    EXPECT_TRUE(RoundOn);
    EXPECT_TRUE(SndFX);
    EXPECT_EQ(game->Hand()->Cards.size(), 11);
    EXPECT_TRUE(game->Foot(1)->Enabled);
    EXPECT_FALSE(game->PlayerName(1)->Disabled());
    // The empty seat sits the round out.
    EXPECT_TRUE(game->PlayerName(2)->Disabled());
    EXPECT_FALSE(game->Strike(2)->isHidden());

    ASSERT_TRUE(Apply({QStringLiteral("|Book|Bo|4|17|18"), QStringLiteral("|DisC|22|5")}));
    // A second deal in the same game clears the books, the pile count, the discards and the pile
    // picture before the new hand is shown.
    ASSERT_TRUE(Apply({QStringLiteral("|Game|2|6")}));
    EXPECT_EQ(HandValues(), (QStringList{"2", "6"}));
    EXPECT_TRUE(game->Books(12 + 4)->Cards.isEmpty());
    EXPECT_EQ(DisCount, 0);
    EXPECT_TRUE(Discards.isEmpty());
    EXPECT_EQ(game->Discard()->Backdrop(), Assets::NoDiscard());

    // "Start" deals nothing and empties the hand, but the game stays on.
    ASSERT_TRUE(Apply({QStringLiteral("|Game|Start")}));
    EXPECT_TRUE(game->Hand()->Cards.isEmpty());
    EXPECT_TRUE(GameOn);
}

TEST_F(JoinedTable, TheFirstDealOfAGameLeavesWhatTheReplayLaidDown)
{
    // A first deal leaves the replayed books and pile in place and adds the replayed card, so the
    // hand has 11 plus 1, that is 12 cards.
    ASSERT_TRUE(Apply({QStringLiteral("|Book|Bo|4|17|18"), QStringLiteral("|DisC|22|5"), QStringLiteral("|Deal|3")}));
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand}));
    EXPECT_EQ(game->Books(12 + 4)->Cards.size(), 2);
    EXPECT_EQ(DisCount, 5);
    EXPECT_EQ(game->Hand()->Cards.size(), 12);
}

TEST_F(JoinedTable, ADealBeforeTheRulesEndsTheLink)
{
    game->HasPref = false;
    // Sent raw because a deal while HasPref is false ends the link, and nothing of the hand may be
    // kept.
    host->Send(QStringLiteral("|Game|") + kHand);
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    EXPECT_TRUE(Chat().endsWith(QLatin1String("*Disconnected by host")));
    EXPECT_TRUE(game->Hand()->Cards.isEmpty());
    EXPECT_TRUE(host->WaitClosed());
}

TEST_F(JoinedTable, ALateJoinerSeesTheRoundInPlay)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Book|Bo|4|17|18"), QStringLiteral("|Book|Cy|5|21|22"),
                       QStringLiteral("|Deal|") + kHand, QStringLiteral("|Game|On|Cy")}));
    EXPECT_TRUE(GameOn);
    EXPECT_TRUE(RoundOn);
    EXPECT_TRUE(SndFX);
    EXPECT_EQ(WhoTurn, QStringLiteral("Cy"));
    EXPECT_EQ(TurnIdx, 2);
    EXPECT_FALSE(game->TurnColor(2)->isHidden());
    EXPECT_EQ(game->PlayerName(2)->TextColor(), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Cy's Turn ]"));
    EXPECT_TRUE(Chat().contains(QLatin1String("*Game in Progress...")));
    // Only the player on turn may still take back.
    EXPECT_EQ(game->Books(12 + 4)->CardStart, 0);
    // Cy's book stays open to take-back because Cy is on turn; Bo's is committed.
    EXPECT_EQ(game->Books(24 + 5)->CardStart, 1);
    // The empty seat takes no part.
    EXPECT_TRUE(game->PlayerName(3)->Disabled());
    EXPECT_FALSE(game->Strike(3)->isHidden());
    for (const CardID& card : game->Hand()->Cards)
        EXPECT_FALSE(card.Mark);
}

TEST_F(JoinedTable, OnlyTheFirstFieldStopsAGame)
{
    // A player whose name begins with "Stop" shows that only a first field of exactly "Stop" ends
    // the game.
    ASSERT_TRUE(Apply({QStringLiteral("|AddP|Stopwatch"), QStringLiteral("|Game|") + kHand}));
    ASSERT_TRUE(Apply({QStringLiteral("|Game|On|Stopwatch")}));
    EXPECT_TRUE(GameOn);
    EXPECT_EQ(WhoTurn, QStringLiteral("Stopwatch"));

    ASSERT_TRUE(Apply({QStringLiteral("|Game|Stop")}));
    EXPECT_FALSE(GameOn);
    EXPECT_TRUE(game->Hand()->Cards.isEmpty());
    // The game ends; the link stays.
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Leave"));
    // Stop ends the game and empties the hand, but the join and its link remain.
    EXPECT_TRUE(game->Client()->IsConnected());
}

TEST_F(JoinedTable, TheHostsRulesStayUntilThePlayerLeavesThenItsOwnComeBack)
{
    MenuItem* options = AppMenus::Bar()->Find(QStringLiteral("OptionsMenu"));
    ASSERT_NE(options, nullptr);
    // The player's own choices, as its menus hold them: Decks, Rounds, Books, Threes, Discards,
    // BlackBooks, RedBooks, WildBook.
    const QList<int> own = {2, 1, 1, 2, 3, 2, 1, 0};
    QList<QVariant> saved;
    QList<int> rules;
    for (int row = 0; row < 5; ++row)
        rules << Options.Number(row, 0);
    for (int k = 0; k < own.size(); ++k) {
        saved << options->Item(k)->Tag;
        options->Item(k)->Tag = own[k];
    }
    // The menus are the program's own: give them back whatever happens below.
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        for (int k = 0; k < own.size(); ++k)
            options->Item(k)->Tag = saved[k];
        for (int row = 0; row < 5; ++row)
            game->SetPref(row, rules[row]);
        game->SetLocalRBWP();
    });
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand}));
    ASSERT_TRUE(GameOn);
    // The host's rules, from joining: all first choices but Discards "Draw 3".
    ASSERT_TRUE(Apply({QStringLiteral("|Game|Stop")}));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Options.Number(row, 0), row == 4 ? 1 : 0) << row;
    EXPECT_EQ(Options.Cell(5, 2), QStringLiteral("1/1"));

    login->JoinButton_Action();   // Leave
    // Leaving brings back the player's own choices, both as numbers and as their menu texts.
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(Options.Number(row, 0), own[row]) << row;
        EXPECT_EQ(Options.Cell(row, 2), RuleItemText(row, own[row])) << row;
    }
    // Row 5 shows "3/2" from the own black and red book choices, and the wild-book flag is 0 from
    // the last own choice.
    EXPECT_EQ(Options.Cell(5, 2), QStringLiteral("3/2"));
    EXPECT_EQ(Options.Number(2, 3), 0);
    // Threes "0/300" without the wild book: slot 0 of the own row is out of play.
    EXPECT_FALSE(game->Books(0)->Enabled);
}

TEST_F(JoinedTable, DealtCardsJoinTheHandAndTheFootTakesUpTheOwnPanel)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand}));
    game->Draw()->show();
    // Cards dealt during the round join the hand, are marked as new and hide the Draw button;
    // there are exactly two new marks here.
    ASSERT_TRUE(Apply({QStringLiteral("|Deal|7|45")}));
    EXPECT_EQ(game->Hand()->Cards.size(), 13);
    EXPECT_TRUE(game->Draw()->isHidden());
    int marked = 0;
    for (const CardID& card : game->Hand()->Cards)
        marked += card.Mark ? 1 : 0;
    EXPECT_EQ(marked, 2);

    ASSERT_TRUE(Game::Instance()->Foot(0)->Enabled);
    // Taking up the foot adds its 11 cards, disables the own foot panel and clears every mark.
    ASSERT_TRUE(Apply({QStringLiteral("|Deal|Foot|2|3|4|6|7|8|10|11|12|14|15")}));
    EXPECT_EQ(game->Hand()->Cards.size(), 24);
    EXPECT_FALSE(game->Foot(0)->Enabled);
    for (const CardID& card : game->Hand()->Cards)
        EXPECT_FALSE(card.Mark);
}

TEST_F(JoinedTable, ThePileShowsItsTopAndCount)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand, QStringLiteral("|Turn|Bo")}));
    const struct
    {
        const char* data;
        const QPixmap* picture;
        int count;
        bool taken;
    } cases[] = {
        {"17|30", Assets::Card(17), 30, false},
        {"22Play|5", Assets::Card(22), 5, true},
        {"Play|0", Assets::NoDiscard(), 0, true},
        {"31|4", Assets::Card(31), 4, false},
        {"99|4", Assets::Card(31), 4, false},   // no card: the picture stays
        {"0|0", Assets::NoDiscard(), 0, false},
        {"12|-3", Assets::Card(12), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        znkGlobals::PileJustTaken = false;
        EXPECT_EQ(ChatOf({QStringLiteral("|DisC|") + QLatin1String(c.data)}), QStringList{});
        EXPECT_EQ(game->Discard()->Backdrop(), c.picture);
        EXPECT_EQ(DisCount, c.count);
        EXPECT_EQ(game->Discard()->LockLeft, c.taken);
    }
    // One field or three fields are refused, and the count stays at the zero the last case left.
    EXPECT_EQ(ChatOf({QStringLiteral("|DisC|5")}), Error("DisC"));
    EXPECT_EQ(ChatOf({QStringLiteral("|DisC|5|6|7")}), Error("DisC"));
    EXPECT_EQ(DisCount, 0);
}

TEST_F(JoinedTable, GoingOutEndsTheRoundAndMarksThePlayer)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand, QStringLiteral("|Turn|Bo"), QStringLiteral("|DisC|22|3")}));
    // Going out keeps the earlier top card and count, announces the player, ends the round and
    // puts a focus ring on Bo's foot.
    EXPECT_EQ(ChatOf({QStringLiteral("|DisC|Out|3")}), QStringList{QStringLiteral("*Bo went out!")});
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(game->Foot(1)->UseFocusRing);
    EXPECT_EQ(game->Discard()->Backdrop(), Assets::Card(22));
    EXPECT_EQ(DisCount, 3);
}

TEST_F(JoinedTable, TheCardsOfATakenPileEndTheWait)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand, QStringLiteral("|Turn|Dot")}));
    // Sets the table as if it were waiting for the cards of a taken pile; their arrival must
    // unlock Draw and replace the waiting prompt.
    znkGlobals::PileAsked = true;
    game->HostMsg(0)->setText(QStringLiteral("[ waiting ]"));
    ASSERT_TRUE(Apply({QStringLiteral("|Deal|18|19"), QStringLiteral("|DisC|9Play|12")}));
    EXPECT_FALSE(game->Draw()->LockLeft);
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Your Turn ]"));
}

TEST_F(JoinedTable, AnEmptyStockClosesTheRound)
{
    ASSERT_TRUE(Apply({QStringLiteral("|Game|") + kHand, QStringLiteral("|Turn|Bo")}));
    ASSERT_FALSE(game->TurnColor(1)->isHidden());
    // NoMo posts the round-closed chat line and ends the round but not the game.
    EXPECT_EQ(ChatOf({GameLine::NoMo()}), QStringList{GameLine::RoundClosed()});
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(GameOn);
    // As on the host, no seat keeps the turn's mark.
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_TRUE(game->TurnColor(seat)->isHidden()) << seat;
    EXPECT_EQ(game->PlayerName(1)->TextColor(), QColor(Qt::black));
}

} // namespace
