/*
 * Tests how the joined client handles its own and others' turns, using the ScriptedHost fixture.
 * Host lines go in through Apply, and whatever the client sends back is read with Sent. Each test
 * seats two players, Dot at index 0 and Bo at index 1. OwnTurn builds the table for one turn: the
 * preferences, a deal, an optional discard pile and the AutoDraw and meld flags. It then hands Dot
 * the turn, so a test can check the lines sent, the prompt, the Draw button and the sound played.
 */
#include "support/QtPrint.h"
#include "ScriptedHost.h"
#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/RectangleControl.h"
#include "shell/StaticText.h"
#include "widgets/BookCanvas.h"
#include "widgets/HandCanvas.h"

#include <QTimer>

using namespace scripted;
using namespace znkGlobals;

namespace {

// HostMsg(0) shows the first prompt when the top discard is offered. It shows kYourTurn on every
// other own turn.
const QString kChoose = QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]");
const QString kYourTurn = QStringLiteral("[ Your Turn ]");

// Card values: sevens 17..20, threes 1..4, twos 49..52.
class JoinedTurn : public JoinTest
{
protected:
    void SetUp() override
    {
        // The two "|AddP|" lines seat Dot at index 0 and Bo at index 1, which TurnIdx and
        // TurnColor(1) rely on. Sent() drains what the join sent, so each test sees only its own
        // lines.
        JoinTest::SetUp();
        ASSERT_TRUE(Joined());
        ASSERT_TRUE(Apply({QStringLiteral("|AddP|Dot"), QStringLiteral("|AddP|Bo")}));
        Sent();
    }

    // The table at the start of the own turn, then "|Turn|" with the own name.
    struct Setup
    {
        int discards = 1;          // the Discards choice: 0 "No Draw", 1 "Draw 3" ...
        int threes = 1;            // the Threes choice: 0 "Play"
        QString hand;              // cards of the deal
        QString pile;              // the host's "|DisC|" data, empty for none
        bool autoDraw = true;
        bool melded = true;        // the side has made its initial meld
    };
    // Returns what the client sent in answer to "|Turn|Dot". When a step is refused it returns a
    // one-line marker, so the comparison fails and names the step. The Pref line puts the Threes
    // choice in the fourth field and the Discards choice in the fifth; its other fields stay
    // fixed.
    QStringList OwnTurn(const Setup& s)
    {
        // AutoDraw is on while the deal is applied. The case's own value takes effect only just
        // before the turn line, so only the turn is judged by it.
        game->SetAutoDraw(true);
        const QString pref = QStringLiteral("|Pref|0|0|0|%1|%2|1|50").arg(s.threes).arg(s.discards);
        QStringList lines{pref, QStringLiteral("|RBWP|0|0|0|0"), QStringLiteral("|Game|") + s.hand};
        if (!s.pile.isEmpty())
            lines << QStringLiteral("|DisC|") + s.pile;
        if (!Apply(lines))
            return {QStringLiteral("<not applied>")};
        game->SetAutoDraw(s.autoDraw);
        game->CanPlay = s.melded;
        // Clearing the sounds here leaves Played to see only what the turn line itself triggered.
        platform.sounds.clear();
        if (!Apply({QStringLiteral("|Turn|Dot")}))
            return {QStringLiteral("<no turn>")};
        return Sent();
    }
    bool Played(const Sound* sound) const
    {
        return std::find(platform.sounds.begin(), platform.sounds.end(), sound) != platform.sounds.end();
    }
};

TEST_F(JoinedTurn, AnotherPlayersTurnOnlyMovesTheMarker)
{
    // "|Turn|Bo" moves the marker to Bo, index 1. Because the turn belongs to someone else,
    // nothing is sent back.
    ASSERT_TRUE(Apply({QStringLiteral("|Game|1|2"), QStringLiteral("|Turn|Bo")}));
    EXPECT_EQ(TurnIdx, 1);
    EXPECT_EQ(WhoTurn, QStringLiteral("Bo"));
    EXPECT_FALSE(game->TurnColor(1)->isHidden());
    EXPECT_EQ(game->PlayerName(1)->TextColor(), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Bo's Turn ]"));
    EXPECT_EQ(Sent(), QStringList{});

    // A name nobody holds: only the prompt.
    ASSERT_TRUE(Apply({QStringLiteral("|Turn|Zed")}));
    // An unknown name changes only the prompt, so TurnIdx and Bo's marker keep their earlier
    // state.
    EXPECT_EQ(TurnIdx, 1);
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Zed's Turn ]"));
    EXPECT_FALSE(game->TurnColor(1)->isHidden());
}

TEST_F(JoinedTurn, ThePileIsOfferedWhenTheHandCanUseIt)
{
    Setup s;
    // The 18 and 19 in the hand pair with the 17 on top of the pile. The pile data reads as top
    // card, then count. Under the default Draw 3 rule, a count of 3 is enough to offer the pile.
    s.hand = QStringLiteral("18|19|30|40");
    s.pile = QStringLiteral("17|3");
    EXPECT_EQ(OwnTurn(s), QStringList{});
    EXPECT_EQ(game->HostMsg(0)->text(), kChoose);
    EXPECT_FALSE(game->Draw()->isHidden());
    EXPECT_TRUE(game->Draw()->isEnabled());
    EXPECT_TRUE(Played(Assets::Playfx()));
    EXPECT_EQ(game->TurnColor(0)->FillColor(), QColor(0xFF, 0xFF, 0xCC));
    EXPECT_TRUE(game->BlowHorn()->isActive());
}

TEST_F(JoinedTurn, TheRulesDecideWhetherThePileMayBeTakenElseTwoAreDrawnAtOnce)
{
    const struct
    {
        const char* name;
        int discards;
        int threes;
        const char* hand;
        const char* pile;
        bool autoDraw;
        bool melded;
        bool draws;       // "|Draw|" leaves at once
        bool offered;     // the choice prompt (else "[ Your Turn ]")
    } cases[] = {
        {"No Draw never offers the pile", 0, 1, "18|19|30", "17|9", false, true, true, false},
        {"Draw 3 with a pair", 1, 1, "18|19|30", "17|3", true, true, false, true},
        {"too few cards in the pile", 2, 1, "18|19|30", "17|3", false, true, true, false},
        {"Draw All asks for three", 7, 1, "18|19|30", "17|3", true, true, false, true},
        {"a two on top", 1, 1, "49|50|30", "51|5", false, true, true, false},
        {"a joker on top", 1, 1, "53|54|30", "53|5", false, true, true, false},
        {"a three on top, threes not played", 1, 1, "2|3|30", "1|5", false, true, true, false},
        {"a three on top, threes played", 1, 0, "2|3|30", "1|5", true, true, false, true},
        {"one of a kind, AutoDraw on", 1, 1, "18|30|40", "17|5", true, true, true, false},
        {"one of a kind, AutoDraw off", 1, 1, "18|30|40", "17|5", false, true, false, false},
        {"a single card in the hand", 1, 1, "18", "17|5", false, true, true, false},
        {"no top card though the count is high", 1, 1, "18|19|30", "Out|9", false, true, true, false},
        {"an empty pile", 1, 1, "18|19|30", "0|0", false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Setup s;
        s.discards = c.discards;
        s.threes = c.threes;
        s.hand = QLatin1String(c.hand);
        s.pile = QLatin1String(c.pile);
        s.autoDraw = c.autoDraw;
        s.melded = c.melded;
        const QStringList sent = OwnTurn(s);
        // The Draw line goes out only when the rules leave no choice. Only a case with AutoDraw
        // off and no choice, the one-of-a-kind case, neither draws nor offers the pile.
        EXPECT_EQ(sent, c.draws ? QStringList{GameLine::Draw()} : QStringList{});
        EXPECT_EQ(game->HostMsg(0)->text(), c.offered ? kChoose : kYourTurn);
        EXPECT_FALSE(game->Draw()->isHidden());
        // The button takes a press only while the player chooses.
        EXPECT_EQ(game->Draw()->isEnabled(), !c.draws);
        // The offer plays Playfx, and every other own turn plays Turnfx.
        EXPECT_TRUE(Played(c.offered ? Assets::Playfx() : Assets::Turnfx()));
    }
}

TEST_F(JoinedTurn, TheTwoCardsOfTheAutomaticDrawArriveMarked)
{
    Setup s;
    s.discards = 0;
    s.hand = QStringLiteral("18|19|30");
    // With No Draw, the draw goes out at once. The "|Deal|" answer then adds two cards to the
    // three already held, making five, and the Draw button is hidden again.
    ASSERT_EQ(OwnTurn(s), QStringList{GameLine::Draw()});
    ASSERT_TRUE(Apply({QStringLiteral("|Deal|5|9")}));
    EXPECT_EQ(game->Hand()->Cards.size(), 5);
    EXPECT_TRUE(game->Draw()->isHidden());
}

TEST_F(JoinedTurn, TheTurnPassingOnCommitsTheBooksOfTheTurnThatEnds)
{
    // Bo's book fills slot 12 + 4 with CardStart 1 during Bo's turn. The book line's number is 4.
    ASSERT_TRUE(Apply({QStringLiteral("|Game|1|2"), QStringLiteral("|Turn|Bo"), QStringLiteral("|Book|Bo|4|17|18|19")}));
    ASSERT_EQ(game->Books(12 + 4)->CardStart, 1);
    ASSERT_TRUE(Apply({QStringLiteral("|Turn|Dot")}));
    // When the turn passes to Dot, CardStart drops to 0, Bo's marker is hidden and Bo's name turns
    // black again.
    EXPECT_EQ(game->Books(12 + 4)->CardStart, 0);
    EXPECT_TRUE(game->TurnColor(1)->isHidden());
    EXPECT_EQ(game->PlayerName(1)->TextColor(), QColor(Qt::black));
    EXPECT_FALSE(game->TurnColor(0)->isHidden());
}

} // namespace
