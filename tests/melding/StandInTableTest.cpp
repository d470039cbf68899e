/*
 * Runs BookTable and PlayerMoves against StandInTable instead of the game window. StandInTable is
 * a MeldTable made of bare controls under one parent widget. It hands out those controls and
 * answers rule questions from plain fields the tests set. It records window callbacks in calls and
 * outgoing lines in sent rather than acting on them. Each test sets znkGlobals and those fields,
 * calls one method, then checks the globals, the controls and the two lists.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>

#include "melding/BookTable.h"
#include "melding/MeldTable.h"
#include "melding/PlayerMoves.h"
#include "protocol/GameLine.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BevelButton.h"
#include "widgets/BookCanvas.h"
#include "widgets/CanvasControl.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RectangleControl.h"
#include "widgets/ScrollField.h"

// The book table and the moves over a table of bare controls, not the Game window: what they
// need of the window, the round and the link is only what MeldTable offers.

namespace {

class StandInTable : public MeldTable
{
public:
    // Every control is a child of root, so Qt deletes them all with root; each seat gets one of
    // each seat control, and each of the 48 books gets a canvas told its own index.
    StandInTable()
    {
        for (int seat = 0; seat < Seats; ++seat) {
            turnColor[size_t(seat)] = new RectangleControl(&root);
            playerName[size_t(seat)] = new PlayerText(&root);
            foot[size_t(seat)] = new FootCanvas(&root);
            hostMsg[size_t(seat)] = new StaticText(&root);
        }
        for (int book = 0; book < int(books.size()); ++book)
            books[size_t(book)] = new BookCanvas(book, &root);
        hand = new HandCanvas(&root);
        discard = new CanvasControl(&root);
        draw = new BevelButton(&root);
        chat = new ScrollField(&root);
        blowHorn = new QTimer(&root);
    }

    RectangleControl* TurnColor(int seat) const override { return turnColor[size_t(seat)]; }
    PlayerText* PlayerName(int seat) const override { return playerName[size_t(seat)]; }
    BookCanvas* Books(int book) const override { return books[size_t(book)]; }
    FootCanvas* Foot(int seat) const override { return foot[size_t(seat)]; }
    StaticText* HostMsg(int seat) const override { return hostMsg[size_t(seat)]; }
    HandCanvas* Hand() const override { return hand; }
    QScrollBar* HandScroll() const override { return nullptr; }
    CanvasControl* Discard() const override { return discard; }
    BevelButton* Draw() const override { return draw; }
    ScrollField* Chat() const override { return chat; }
    QTimer* BlowHorn() const override { return blowHorn; }
    MenuItem* FootPref(int) const override { return nullptr; }

    // canPlay backs the initial meld flag both ways; ptp and choices answer the round minimum and
    // the local book choices as a test sets them.
    bool InitialMeldMade() const override { return canPlay; }
    void SetInitialMeldMade(bool on) override { canPlay = on; }
    int32_t RoundMinimum() const override { return ptp; }
    BookChoices LocalBookChoices() const override { return choices; }

    // Window callbacks only append their name, and any argument after a space, to calls, so a test
    // can check which were asked for and in what order.
    void ChangeTurn() override { calls << QStringLiteral("ChangeTurn"); }
    void SendScores(const QString& outName) override { calls << QStringLiteral("SendScores ") + outName; }
    void ShowOut(int seat) override { calls << QStringLiteral("ShowOut ") + QString::number(seat); }
    void DrawTwo() override { calls << QStringLiteral("DrawTwo"); }
    QVector<int32_t> StoredFootCards(const QString&) const override { return {}; }
    // Lines for the link go to sent, not to a socket.
    void ClientSend(const QString& line) override { sent << line; }

    QWidget root;
    std::array<RectangleControl*, Seats> turnColor{};
    std::array<PlayerText*, Seats> playerName{};
    std::array<FootCanvas*, Seats> foot{};
    std::array<StaticText*, Seats> hostMsg{};
    std::array<BookCanvas*, 48> books{};
    HandCanvas* hand = nullptr;
    CanvasControl* discard = nullptr;
    BevelButton* draw = nullptr;
    ScrollField* chat = nullptr;
    QTimer* blowHorn = nullptr;

    bool canPlay = false;
    int32_t ptp = 50;
    BookChoices choices;
    QStringList calls;
    QStringList sent;
};

class StandInTableTest : public ::testing::Test
{
protected:
    // The rules and the host flag are saved before the reset so TearDown can put back whatever the
    // test changed.
    void SetUp() override
    {
        savedRules = znkGlobals::Options;
        savedHost = znkGlobals::isHost;
        znkGlobals::ResetGameState();
    }
    void TearDown() override
    {
        znkGlobals::ResetGameState();
        znkGlobals::isHost = savedHost;
        znkGlobals::Options = savedRules;
    }

    RuleCells savedRules;
    bool savedHost = false;
    // Members are built in declaration order: bookTable takes the table and moves takes both, so
    // table must come first.
    StandInTable table;
    BookTable bookTable{table};
    PlayerMoves moves{table, bookTable};
};

TEST_F(StandInTableTest, LocalBookRulesComeFromTheTable)
{
    // The three choices come out as 1 black book, 2 red and 1 wild.
    table.choices = {1, 2, 1};
    bookTable.SetLocalRBWP();
    EXPECT_EQ(znkGlobals::Options.BlackBooks(), 1);
    EXPECT_EQ(znkGlobals::Options.RedBooks(), 2);
    EXPECT_EQ(znkGlobals::Options.WildBook(), 1);
    // Book 12 * seat is the first of each seat's run of twelve.
    for (int seat = 0; seat < MeldTable::Seats; ++seat)
        EXPECT_TRUE(table.Books(12 * seat)->LockLeft) << seat;
}

TEST_F(StandInTableTest, PressOnThePileOutOfTurnIsRefusedInThePrompt)
{
    znkGlobals::RoundOn = true;
    // The turn is Bea's while seat 0 shows Ann, so the press comes out of turn.
    znkGlobals::WhoTurn = QStringLiteral("Bea");
    table.playerName[0]->setText(QStringLiteral("Ann"));
    table.draw->hide();
    // The press still counts as handled, but only the prompt answers it and nothing goes out.
    EXPECT_TRUE(moves.Discard_MouseDown(0, 0));
    EXPECT_EQ(table.hostMsg[0]->text(), QStringLiteral("[ Please wait your Turn ]"));
    EXPECT_TRUE(table.sent.isEmpty());
}

TEST_F(StandInTableTest, JoinedDiscardGoesThroughTheTablesLink)
{
    // A joined copy on its own turn, with the initial meld made and two cards in hand, so the
    // discard of 10 goes out as a DisC line.
    znkGlobals::isHost = false;
    znkGlobals::RoundOn = true;
    znkGlobals::WhoTurn = QStringLiteral("Ann");
    table.playerName[0]->setText(QStringLiteral("Ann"));
    table.canPlay = true;
    table.foot[0]->Enabled = true;
    table.draw->hide();
    table.hand->Add(10);
    table.hand->Add(20);

    ASSERT_TRUE(moves.DiscardCard(10));
    EXPECT_EQ(table.sent, QStringList{GameLine::Head::DisC + QStringLiteral("10")});
    EXPECT_EQ(table.hand->Cards.size(), 1);
    EXPECT_EQ(znkGlobals::DisCount, 1);
    // Discarding ends the turn here: the turn holder is cleared and one discard counted, yet no
    // window callback, ChangeTurn included, is called.
    EXPECT_TRUE(znkGlobals::WhoTurn.isEmpty());
    EXPECT_TRUE(table.calls.isEmpty());
}

} // namespace
