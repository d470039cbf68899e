/*
 * Tests how a joined copy of the game seats and frees players and names teams and seat status,
 * using the shell's globals and the Game singleton. GoodName's cases give the host's rule for
 * names. The SeatsOnAJoinedCopy fixture puts every global and seats 1 to 3 back to an empty table
 * before each test, so AddPlayer and RemovePlayer can be checked through both PlayerList and the
 * seat labels. Every test writes shared globals such as Partners and PlayerList, so each one sets
 * what it reads and puts Partners back when it ends.
 */
#include <gtest/gtest.h>

#include "gamewindow/Game.h"
#include "widgets/LineControl.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"

using namespace znkGlobals;

namespace {

TEST(GoodName, TheHostsNameRule)
{
    // Two non-ASCII letters, built from their code points; the cases' own notes treat them as
    // accented.
    const QChar e(0xE9), a(0xC0);
    const struct
    {
        QString name;
        bool good;
    } cases[] = {
        {"Alice", true},
        {"Bob42", true},
        {"7", true},
        {QString("Ren") + e, true},
        {QString("Ren") + e + " " + a + "x", true},       // two accented words
        {QString("x") + e + "_", true},                   // only a piece's first character counts
        {QString("x_") + e, false},
        {"", false},
        {"Ann Bee", false},                               // a space between plain words
        {QString(" ") + e, false},                        // leading space: an empty piece
        {QString(e) + "  " + a, false},                   // two spaces in a row
        {"Ann_B", false},
        {"Ann-B", false},
        {"Ann\tB", false},
        {"[Hold]", false},
        {QString(23, u'a'), true},
        {QString(24, u'a'), false},
    };
    // Each failing case prints its name, so it can be told apart in the output.
    for (const auto& c : cases)
        EXPECT_EQ(GoodName(c.name), c.good) << c.name.toStdString();
}

// A copy that joined rather than hosts: seat 0 is its own, and seats 1 to 3 start waiting.
class SeatsOnAJoinedCopy : public ::testing::Test
{
protected:
    // Game::Instance is one object shared by every test, so each seat's label, strike, messages
    // and foot are reset here, along with every book. A test that loops over cases calls this
    // again for each case.
    void SetUp() override
    {
        game = Game::Instance();
        isHost = false;
        GameOn = false;
        RoundOn = false;
        Partners = false;
        TurnIdx = 0;
        // Seat 0 holds this copy's own name, and empty strings mark free seats.
        PlayerList = {QStringLiteral("Me"), QString(), QString(), QString()};
        for (int i = 1; i < 4; ++i) {
            game->PlayerName(i)->setText(QStringLiteral("[ Waiting for Player ]"));
            game->PlayerName(i)->Disable(false);
            game->Strike(i)->hide();
            game->HostMsg(i)->setText(QString());
            game->ScoreMsg(i)->setText(QString());
            game->Foot(i)->Reset();
            game->Foot(i)->Enabled = false;
        }
        for (int b = 0; b < Game::BookCount; ++b)
            game->ResetBook(game->Books(b));
    }
    // Emptied so that the tests without a fixture, Teams and HandCount, find no seats left over
    // from here.
    void TearDown() override
    {
        PlayerList = {};
        GameOn = RoundOn = Partners = false;
    }
    // Seat labels 1 to 3 in seat order, for comparing with PlayerList[1..3].
    QStringList Labels() const
    {
        QStringList l;
        for (int i = 1; i < 4; ++i)
            l << game->PlayerName(i)->text();
        return l;
    }

    // Declared before any test body runs, so the platform is installed while the game is used.
    FakePlatform platform;
    Game* game = nullptr;
};

TEST_F(SeatsOnAJoinedCopy, NamesTakeTheFirstFreeSeatAndAPlaceholderSteersTheNext)
{
    AddPlayer(QStringLiteral("Bravo"));
    // The host's "[Hold]" keeps seat 2 free while Charlie is announced.
    AddPlayer(QStringLiteral("[Hold]"));
    AddPlayer(QStringLiteral("Charlie"));
    RemovePlayer(QStringLiteral("[Hold]"));
    // Bravo took seat 1, [Hold] seat 2 and Charlie seat 3, so freeing the placeholder leaves a gap
    // at seat 2.
    EXPECT_EQ(PlayerList, (std::array<QString, 4>{"Me", "Bravo", "", "Charlie"}));
    EXPECT_EQ(Labels(), (QStringList{"Bravo", "[ Waiting for Player ]", "Charlie"}));
    // A fourth name fills the gap; a fifth finds no seat and changes nothing.
    AddPlayer(QStringLiteral("Delta"));
    AddPlayer(QStringLiteral("Echo"));
    // Delta fills seat 2, the first free seat, and Echo finds all four seats full.
    EXPECT_EQ(PlayerList, (std::array<QString, 4>{"Me", "Bravo", "Delta", "Charlie"}));
    EXPECT_EQ(PlayerCount(), 4);
    // An empty name seats nothing.
    PlayerList[2].clear();
    AddPlayer(QString());
    EXPECT_EQ(PlayerList[2], QString());
}

TEST_F(SeatsOnAJoinedCopy, WhetherALeaversSeatIsKeptOrFreed)
{
    const struct
    {
        const char* name;
        bool gameOn, roundOn, partners, disabled;
        bool kept;
    } cases[] = {
        {"no game", false, false, false, false, false},
        {"no game, partners", false, false, true, false, false},
        {"round it plays", true, true, false, false, true},
        {"round it waits for", true, true, false, true, false},
        {"between rounds", true, false, false, false, false},
        {"between rounds, partners", true, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves every case, so the table is reset for each case.
        SetUp();
        AddPlayer(QStringLiteral("Bravo"));
        GameOn = c.gameOn;
        RoundOn = c.roundOn;
        Partners = c.partners;
        game->PlayerName(1)->Disable(c.disabled);
        game->ScoreMsg(1)->setText(QStringLiteral("Score[5]"));
        RemovePlayer(QStringLiteral("Bravo"));
        EXPECT_EQ(PlayerList[1], c.kept ? QStringLiteral("Bravo") : QString());
        EXPECT_EQ(game->PlayerName(1)->text(), c.kept ? QStringLiteral("Bravo") : QStringLiteral("[ Waiting for Player ]"));
        // A freed seat of a game between rounds is cleared and struck; kept seats are struck.
        const bool cleared = !c.kept && c.gameOn && !c.roundOn && !c.disabled;
        EXPECT_EQ(game->ScoreMsg(1)->text(), cleared ? QString() : QStringLiteral("Score[5]"));
        EXPECT_EQ(!game->Strike(1)->isHidden(), c.kept || cleared);
        if (c.kept) {
            // The same name comes back to the same seat.
            AddPlayer(QStringLiteral("Bravo"));
            EXPECT_TRUE(game->Strike(1)->isHidden());
            EXPECT_EQ(PlayerList[1], QStringLiteral("Bravo"));
        }
    }
}

// A bracketed name is never kept, even while a round is being played.
TEST_F(SeatsOnAJoinedCopy, APlaceholderIsAlwaysFreedEvenDuringARound)
{
    GameOn = RoundOn = true;
    AddPlayer(QStringLiteral("[Hold2]"));
    RemovePlayer(QStringLiteral("[Hold2]"));
    EXPECT_EQ(PlayerList[1], QString());
    EXPECT_EQ(game->PlayerName(1)->text(), QStringLiteral("[ Waiting for Player ]"));
}

TEST_F(SeatsOnAJoinedCopy, FreeingASeatBetweenRoundsClearsItsTableToo)
{
    AddPlayer(QStringLiteral("Bravo"));
    GameOn = true;
    TurnIdx = 1;
    // A focus ring, an enabled foot, a hand message and a card in a book all belong to seat 1.
    // With no round on, removing the player should clear each of them.
    FootCanvas* foot = game->Foot(1);
    foot->UseFocusRing = true;
    foot->Enabled = true;
    game->HostMsg(1)->setText(QStringLiteral("[ 3 cards in Hand ]"));
    game->Books(12 + 4)->add(17);
    RemovePlayer(QStringLiteral("Bravo"));
    EXPECT_FALSE(foot->UseFocusRing);
    EXPECT_FALSE(foot->Enabled);
    EXPECT_EQ(game->HostMsg(1)->text(), QString());
    EXPECT_TRUE(game->Books(12 + 4)->Cards.isEmpty());
}

TEST_F(SeatsOnAJoinedCopy, AKeptSeatOnTurnTakesBackItsOpenBooks)
{
    AddPlayer(QStringLiteral("Bravo"));
    GameOn = RoundOn = true;
    TurnIdx = 1;
    // 13 is added before CardStart is set, and 14 and 15 after. Only 13 should stay once the kept
    // seat on turn is removed.
    BookCanvas* book = game->Books(12 + 3);
    book->add(13);
    book->CardStart = 0;
    book->add(14);
    book->add(15);
    RemovePlayer(QStringLiteral("Bravo"));
    EXPECT_EQ(book->Cards, QVector<int32_t>{13});
    EXPECT_EQ(book->CardStart, 0);
}

TEST(Teams, TeamsAndTheirNames)
{
    PlayerList = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    Partners = false;
    // Without partnerships, every seat has no team and every team has no names.
    EXPECT_EQ(GetTeam(2), QString());
    EXPECT_EQ(GetTeamNames(QStringLiteral("TeamA")), QString());
    Partners = true;
    const QString teams[] = {"TeamA", "TeamA", "TeamB", "TeamB"};
    // With partnerships, seats 0 and 1 make TeamA and seats 2 and 3 make TeamB. Members are joined
    // with a tab, and seat 4 or an unknown team gives an empty string.
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(GetTeam(seat), teams[seat]) << seat;
    EXPECT_EQ(GetTeam(4), QString());
    EXPECT_EQ(GetTeamNames(QStringLiteral("TeamA")), QStringLiteral("A\tB"));
    EXPECT_EQ(GetTeamNames(QStringLiteral("TeamB")), QStringLiteral("C\tD"));
    EXPECT_EQ(GetTeamNames(QStringLiteral("TeamC")), QString());
    ClearPlayers();
    EXPECT_EQ(PlayerCount(), 0);
    Partners = false;
}

// Seat 0 counts the game's Hand and other seats count their Foot. An enabled foot reads "in Hand",
// otherwise "in Foot". One card is singular, and in partnerships the seat's team name comes first.
TEST(HandCount, TheSeatStatusText)
{
    // Installed by hand, since this test has no fixture to do it.
    FakePlatform platform;
    Game* game = Game::Instance();
    const struct
    {
        int seat;
        int cards;
        bool footDown;
        bool partners;
        const char* text;
    } cases[] = {
        {1, 11, true, false, "[ 11 cards in Hand ]"},
        {2, 1, true, false, "[ 1 card in Hand ]"},
        {3, 0, false, false, "[ 0 cards in Foot ]"},
        {3, 3, false, true, "TeamB [ 3 cards in Foot ]"},
        {1, 5, true, true, "TeamA [ 5 cards in Hand ]"},
        {0, 2, true, false, "[ 2 cards in Hand ]"},
    };
    for (const auto& c : cases) {
        Partners = c.partners;
        FootCanvas* foot = game->Foot(c.seat);
        // Each case starts empty and leaves the seat empty, so the next case's count is not
        // carried over.
        foot->Reset();
        foot->Enabled = c.footDown;
        game->Hand()->Reset();
        for (int k = 0; k < c.cards; ++k) {
            if (c.seat == 0)
                game->Hand()->Add(5);
            else
                foot->Add(5);
        }
        EXPECT_EQ(game->HandCount(c.seat), QLatin1String(c.text)) << c.seat;
        foot->Reset();
        foot->Enabled = false;
    }
    game->Hand()->Reset();
    Partners = false;
}

} // namespace
