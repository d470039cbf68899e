/*
 * Drives a joined player with protocol lines that no honest host would send, and checks that each
 * one leaves the table consistent. SetUp seats two players, deals an eleven-card hand, passes the
 * turn, lays a book and sets the discards. Each test then applies bad lines on top of that state.
 * Every line is checked against the exact chat it adds, and ExpectSoundTable then checks the
 * connection, counters, hand, books and discards.
 */
#include "support/QtPrint.h"
#include "ScriptedHost.h"
#include "widgets/BookCanvas.h"
#include "widgets/HandCanvas.h"

using namespace scripted;
using namespace znkGlobals;

namespace {

// A host that sends what no host should: every line must leave the table sound, with the
// error line its command gives or without a word.
class HostileHost : public JoinTest
{
protected:
    // The baseline for every test: Dot and Bo seated, eleven cards dealt, the turn at Bo, Bo's
    // book holding 17 and 18, and a discard line. The closing checks of the first test compare
    // against this state.
    void SetUp() override
    {
        JoinTest::SetUp();
        ASSERT_TRUE(Joined());
        ASSERT_TRUE(Apply({QStringLiteral("|AddP|Dot"), QStringLiteral("|AddP|Bo"),
                           QStringLiteral("|Game|1|5|9|13|17|21|25|29|33|37|41"), QStringLiteral("|Turn|Bo"),
                           QStringLiteral("|Book|Bo|4|17|18"), QStringLiteral("|DisC|22|5")}));
    }

    // Everything a malformed line could have broken.
    void ExpectSoundTable(const char* line)
    {
        // The helper runs once per case, so this tags every failure below with the line that led
        // to it.
        SCOPED_TRACE(line);
        EXPECT_TRUE(game->Client()->IsConnected());
        EXPECT_GE(DisCount, 0);
        EXPECT_TRUE(TurnIdx >= 0 && TurnIdx <= 3);
        for (const CardID& card : game->Hand()->Cards)
            EXPECT_TRUE(IsCard(card.Value)) << card.Value;
        for (int b = 0; b < Game::BookCount; ++b) {
            const BookCanvas* book = game->Books(b);
            // CardStart may equal Cards.size() but must never pass it or go negative.
            EXPECT_TRUE(book->CardStart >= 0 && book->CardStart <= book->Cards.size()) << b;
            for (int32_t card : book->Cards)
                EXPECT_TRUE(IsCard(card)) << b;
        }
        for (int32_t card : Discards)
            EXPECT_TRUE(IsCard(card));
    }
};

TEST_F(HostileHost, MalformedLinesGiveTheirErrorLineOrNothing)
{
    const QString error = QStringLiteral("*Error processing '%1' command");
    // An empty chat means the line must add no chat line at all, not just no error line.
    const struct
    {
        const char* line;
        QString chat;   // the one line it adds, or empty for none
    } cases[] = {
        {"|Pref|a|b|c", error.arg("Pref")},
        {"|Pref|0|0|0|0|0|99|50", error.arg("Pref")},
        {"|Pref|0|0|0|0|0|-2147483648|50", error.arg("Pref")},
        {"|RBWP|2147483647|0|0|0", error.arg("RBWP")},
        {"|RBWP|-5|0|0|0", error.arg("RBWP")},
        {"|RBWP|0|0|99999999999|0", error.arg("RBWP")},
        {"|RBWP|", {}},
        {"|Scor|Nobody|1", error.arg("Scor")},
        {"|Scor|||", error.arg("Scor")},
        {"|Host|Nobody|x", {}},
        {"|Host||", {}},
        {"|Undo|Bo|-1|0", error.arg("Undo")},
        {"|Undo|Bo|2147483647|0", error.arg("Undo")},
        {"|Undo|Bo|4|-3", error.arg("Undo")},
        {"|Undo|Bo|4|999", error.arg("Undo")},
        {"|Undo|Bo|4", error.arg("Undo")},
        {"|Book|Bo|99|5", error.arg("AddBook")},
        {"|Book|Bo|-1|5", error.arg("AddBook")},
        {"|Book|Nobody|4|19", {}},
        {"|Book|Bo", {}},
        {"|NoBo|Bo|12", error.arg("RemoveBook")},
        {"|NoBo|Bo", error.arg("RemoveBook")},
        {"|NoBo|Nobody|4", error.arg("RemoveBook")},
        {"|DisC|9999999999|-4", {}},
        {"|DisC|55|3", {}},
        {"|DisC|-7|3", {}},
        {"|DisC|x", error.arg("DisC")},
        {"|DisC|||", error.arg("DisC")},
        {"|Deal|0|55|-1|2147483647|99999999999", {}},
        {"|Deal|||", {}},
        {"|Game|On", QStringLiteral("*Game in Progress...")},
        {"|Game|On|Nobody", QStringLiteral("*Game in Progress...")},
        {"|Turn|Nobody", {}},
        {"|NoFo|Nobody", error.arg("NoFo")},
        {"|SoFo|", {}},
        {"|OhFo|Bo", {}},
        {"|Foot|x|y", QStringLiteral("*Your Foot:")},
        {"|Wnrs|Nobody", {}},
        {"|RemP|Nobody", {}},
        {"|Chat|*Shuffling -2147483648 Discards", QStringLiteral("*Shuffling -2147483648 Discards")},
        {"|Chat|*Shuffling", QStringLiteral("*Shuffling")},
        {"|Xyzw|5|6", {}},
        {"|Draw|", {}},
        {"|Usr2|Mallory", {}},
    };
    // Cases run in order on the same table, so a line that corrupted state would also show in the
    // checks of every later case.
    for (const auto& c : cases) {
        const int from = ChatLines();
        ASSERT_TRUE(Apply({QLatin1String(c.line)})) << c.line;
        const QStringList added = ChatSince(from);
        // The whole list added since from is compared, so a second error line or any extra line
        // beside the expected one also fails.
        EXPECT_EQ(added, c.chat.isEmpty() ? QStringList{} : QStringList{c.chat}) << c.line;
        ExpectSoundTable(c.line);
    }
    // The book laid before every one of them is still the book it was.
    EXPECT_EQ(game->Books(12 + 4)->Cards, (QVector<int32_t>{17, 18}));
    // Eleven is the hand SetUp dealt, so no line in the table, the Deal and Draw cases included,
    // left the hand a different size.
    EXPECT_EQ(game->Hand()->Cards.size(), 11);
}

TEST_F(HostileHost, ADealOfCardsOutsideTheDeckAddsOnlyRealCards)
{
    // Only two of the values after the player number become cards, so the rest are dropped one by
    // one and do not abort the deal.
    ASSERT_TRUE(Apply({QStringLiteral("|Game|1|0|55|54|-3|Foot|99999999999")}));
    EXPECT_EQ(game->Hand()->Cards.size(), 2);
    ExpectSoundTable("deal");
}

TEST_F(HostileHost, AMeldOfACardThatDoesNotPlayStopsAtThatCard)
{
    const int from = ChatLines();
    // The 0 between 19 and 20 does not play, so 19 joins the book laid in SetUp, 20 after it is
    // never added, and one chat line reports the stop.
    ASSERT_TRUE(Apply({QStringLiteral("|Book|Bo|4|19|0|20")}));
    EXPECT_EQ(game->Books(12 + 4)->Cards, (QVector<int32_t>{17, 18, 19}));
    EXPECT_EQ(ChatSince(from).size(), 1);
    ExpectSoundTable("meld");
}

} // namespace
