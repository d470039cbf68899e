/*
 * Checks the meld ("Book") and take-back ("NoBo") moves as the host receives them from a seat,
 * applies them to the shared game tables and relays them to the other players. Each test sets the
 * round's globals and the seats' records directly, then sends lines through harness peers and
 * checks both the host's tables and what each peer received. The BookMove fixture seats two
 * players with Ann on turn. The PartnerBooks fixture seats three in partnership mode, so the owner
 * named on relayed lines depends on who receives them.
 */
#include "rounds/RoundHarness.h"

using namespace hostharness;
using namespace roundharness;
using namespace znkGlobals;

namespace {

// Ann (seat 1) on turn with a known hand, Bob (seat 2) watching.
class BookMove : public RoundTest
{
protected:
    void SetUp() override
    {
        RoundTest::SetUp();
        Join({"Ann", "Bob"});
        ann = players[0].get();
        bob = players[1].get();
        GameOn = true;
        RoundOn = true;
        RoundIdx = 1;
        TurnIdx = 1;
        WhoTurn = "Ann";
        // The draw deck is fixed so that every run starts from the same cards.
        RndDeck = {5, 6, 7, 8, 9, 10, 11, 12};
        FootCanvas* record = game->Foot(1);
        // Ann's record holds exactly these four cards, so a meld of 13, 14 and 49 leaves only 17:
        // "1 card in Hand".
        for (int32_t c : {13, 14, 17, 49})
            record->Add(c);
        record->NoDraw = false;
        record->Enabled = true;
        // This is the foot line the host sends once Ann's hand runs out; it carries eleven cards,
        // 21 to 31.
        record->FootCards = "|Deal|Foot|21|22|23|24|25|26|27|28|29|30|31";
        game->Foot(2)->Enabled = true;
    }
    void TearDown() override
    {
        RndDeck.clear();
        Discards.clear();
        RoundTest::TearDown();
    }
    // Book slots are laid out twelve to a row, so row r covers Books(r*12) to Books(r*12+11); a
    // meld by seat 1 into slot 3 lands in Books(15).
    int RowCards(int row) const
    {
        int n = 0;
        for (int slot = 0; slot < 12; ++slot)
            n += game->Books(row * 12 + slot)->Cards.size();
        return n;
    }
    // Returns only the lines this peer received that are headed Book.
    QStringList BookLines(const Player& p) const { return p.Heads(GameLine::Head::Book); }

    Player* ann = nullptr;
    Player* bob = nullptr;
};

TEST_F(BookMove, AMeldIsAppliedAndRelayedWithTheSeatsCount)
{
    ann->Send("|Book|Ann|3|13|14|49");
    ASSERT_TRUE(bob->WaitFor("|Book|Ann|3|13|14|49"));
    const int at = int(bob->lines.indexOf("|Book|Ann|3|13|14|49"));
    // Waits for one line past the relayed meld, because the seat's count follows it as a separate
    // line.
    ASSERT_TRUE(bob->WaitLines(at + 2));
    EXPECT_EQ(bob->lines[at + 1], "|Host|Ann|[ 1 card in Hand ]");
    EXPECT_EQ(game->Books(15)->Cards, (QVector<int32_t>{13, 14, 49}));
    EXPECT_EQ(game->Foot(1)->Cards, (QVector<int32_t>{17}));
    EXPECT_FALSE(ann->closed);
}

TEST_F(BookMove, MeldingTheLastCardHandsOverTheFoot)
{
    // Removes index 2 of {13, 14, 17, 49}, so the meld empties the hand and the foot is handed
    // over.
    game->Foot(1)->Remove(2);   // the seventeen
    ann->Send("|Book|Ann|3|13|14|49");
    ASSERT_TRUE(bob->WaitFor("|NoFo|Ann"));
    ASSERT_TRUE(ann->WaitFor("|Deal|Foot|21|22|23|24|25|26|27|28|29|30|31"));
    EXPECT_FALSE(game->Foot(1)->Enabled);
    // All eleven cards of the foot line.
    EXPECT_EQ(game->Foot(1)->Cards.size(), 11);
}

struct DropCase
{
    const char* line;
    const char* chat;
    // Every current case expects no relayed Book line to reach Bob.
    const char* relayed;          // "" when nothing is relayed
};

TEST_F(BookMove, ABadMeldDropsThePlayerAndLeavesTheOtherTablesAlone)
{
    const DropCase cases[] = {
        {"|Book|Ann|3|13|15|49", "*Game Error: Ann tried to meld a card they don't have!", ""},
        {"|Book|Ann|3|13|14|17", "*Game Error: Ann tried to meld a card that doesn't play!", ""},
        {"|Book|Ann|4|13", "*Game Error: Ann tried to meld a card that doesn't play!", ""},
        {"|Book|Ann|3|13", "*Game Error: Ann tried to meld a card that doesn't play!", ""},
        {"|Book|Ann|12|49", "*Error processing 'AddBook' command", ""},
        {"|Book|Bob|3|13|14", "*Game Error: Ann tried to book another player!", ""},
        {"|NoBo|Bob|3", "*Game Error: Ann tried to unbook another player!", ""},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from a fresh host and fresh seats, because the previous case dropped
        // Ann.
        TearDown();
        SetUp();
        // Row 2 at slot 3 starts with one card, so the checks below can show that a bad move by
        // Ann leaves it untouched.
        game->Books(24 + 3)->add(13);   // Bob's row holds a six already
        game->Books(24 + 3)->CardStart = 0;
        ann->Send(QString::fromLatin1(c.line));
        ASSERT_TRUE(ann->WaitClosed());
        EXPECT_TRUE(Chat().contains(QString::fromLatin1(c.chat))) << Chat().toStdString();
        // Leaving on turn takes the turn's melds back and the host discards for the seat: its
        // four cards are in its record and on the pile.
        EXPECT_EQ(RowCards(1), 0);
        // The cards may be split between Ann's record and the pile; sorting their union gives the
        // same four cards whatever the split.
        QVector<int32_t> cards = game->Foot(1)->Cards + Discards;
        std::sort(cards.begin(), cards.end());
        EXPECT_EQ(cards, (QVector<int32_t>{13, 14, 17, 49}));
        EXPECT_EQ(game->Books(24 + 3)->Cards, (QVector<int32_t>{13}));
        EXPECT_EQ(RowCards(2), 1);
        EXPECT_EQ(RowCards(0) + RowCards(3), 0);
        // Bob has seen all the host said about it once its own chat comes back.
        bob->Send(GameLine::Chat("done"));
        ASSERT_TRUE(bob->WaitFor(GameLine::Chat(GameLine::Words("Bob", "done"))));
        const QStringList relayed = BookLines(*bob);
        EXPECT_EQ(relayed, QString::fromLatin1(c.relayed).isEmpty() ? QStringList{} : QStringList{c.relayed});
    }
}

TEST_F(BookMove, AMeldThatDoesNotPlayLeavesEveryCardWithTheSeatUntilTheDrop)
{
    // Watch the record when the refusal is written, before the seat is handled as gone.
    QVector<int32_t> atRefusal;
    // The lambda uses the server-side socket as its context and takes a snapshot of the record
    // each time that socket receives a command.
    QObject::connect(server->Get("Ann"), &PlixSocket::CmdReceived, server->Get("Ann"),
                     [&](const QString&, const QString&) { atRefusal = game->Foot(1)->Cards; });
    ann->Send("|Book|Ann|3|13|14|17");
    ASSERT_TRUE(ann->WaitClosed());
    EXPECT_EQ(atRefusal, (QVector<int32_t>{13, 14, 17, 49}));
}

TEST_F(BookMove, ATakeBackReturnsTheCardsAndIsRelayed)
{
    ann->Send("|Book|Ann|3|13|14|49");
    ASSERT_TRUE(bob->WaitFor("|Book|Ann|3|13|14|49"));
    ann->Send("|NoBo|Ann|3");
    ASSERT_TRUE(bob->WaitFor("|NoBo|Ann|3"));
    // Slot 3 of row 1 is emptied again, and all four cards return to Ann's record.
    EXPECT_TRUE(game->Books(15)->Cards.isEmpty());
    QVector<int32_t> back = game->Foot(1)->Cards;
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, (QVector<int32_t>{13, 14, 17, 49}));
    EXPECT_FALSE(game->Foot(1)->Penalty);
}

TEST_F(BookMove, ATakeBackNamingNoBookIsNeitherAppliedNorRelayed)
{
    // Slot 12 lies outside 0 to 11; unlike a Book line naming slot 12, this only writes an error,
    // and Ann stays connected.
    ann->Send("|NoBo|Ann|12");
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(Chat().contains("*Error processing 'RemoveBook' command"));
    EXPECT_TRUE(bob->Heads(GameLine::Head::NoBo).isEmpty());
    EXPECT_FALSE(ann->closed);
}

class PartnerBooks : public RoundTest
{
protected:
    void SetUp() override
    {
        RoundTest::SetUp();
        Partners = true;
        Join({"Ann", "Bob", "Dee"});
        GameOn = true;
        RoundOn = true;
        RoundIdx = 1;
    }
};

// Dee is seat 3, and her partnership's books sit on row 2, which is why the meld lands in
// Books(27) and both other peers receive it under "Bob".
TEST_F(PartnerBooks, EachReceiverGetsTheOwnerItFilesOnItsPartnershipsRow)
{
    TurnIdx = 3;
    WhoTurn = "Dee";
    // Two cards kept: from the foot, fewer would need the books to go out.
    for (int32_t c : {13, 14, 15, 40, 41})
        game->Foot(3)->Add(c);
    game->Foot(3)->NoDraw = false;
    players[2]->Send("|Book|Dee|3|13|14|15");
    ASSERT_TRUE(players[1]->WaitFor("|Book|Bob|3|13|14|15"));
    ASSERT_TRUE(players[0]->WaitFor("|Book|Bob|3|13|14|15"));
    EXPECT_EQ(game->Books(24 + 3)->Cards.size(), 3);

    players[2]->Send("|NoBo|Dee|3");
    ASSERT_TRUE(players[1]->WaitFor("|NoBo|Bob|3"));
    ASSERT_TRUE(players[0]->WaitFor("|NoBo|Bob|3"));
    // Taking back this meld sets Dee's Penalty flag, whereas Ann's take-back without partners
    // leaves hers clear.
    EXPECT_TRUE(game->Foot(3)->Penalty);
    EXPECT_TRUE(game->Books(24 + 3)->Cards.isEmpty());
}

TEST_F(PartnerBooks, CommittingSeat3TellsEveryoneTheMarksOfRow2)
{
    ASSERT_TRUE(Sync());
    // Committing seat 3 sends an Undo line for each of row 2's twelve slots, all under "Bob" with
    // mark 0.
    game->NoUndo(3);
    QStringList expected;
    for (int slot = 0; slot < 12; ++slot)
        expected << QStringLiteral("|Undo|Bob|%1|0").arg(slot);
    for (auto& p : players) {
        ASSERT_TRUE(p->WaitLines(12));
        EXPECT_EQ(p->lines, expected) << p->name.toStdString();
    }
    ASSERT_TRUE(Sync());
    // Committing seat 2 afterwards leaves the peers with no Undo lines.
    game->NoUndo(2);
    ASSERT_TRUE(Sync());
    for (auto& p : players)
        EXPECT_TRUE(p->Heads(GameLine::Head::Undo).isEmpty());
}

TEST_F(PartnerBooks, ASecondMembersBooksAreTakenBackAndRelayedWhenItLeavesOnTurn)
{
    TurnIdx = 1;
    WhoTurn = "Ann";
    // Books(5) is row 0, slot 5, so three cards are placed on seat 1's row before UndoBooks(1)
    // takes them back.
    game->Books(5)->add(17);
    game->Books(5)->add(18);
    game->Books(5)->add(19);
    game->Foot(1)->Add(20);
    game->UndoBooks(1);
    EXPECT_TRUE(game->Books(5)->Cards.isEmpty());
    // Seat 1's partnership is filed under the host's name on the others' tables.
    ASSERT_TRUE(players[1]->WaitFor("|NoBo|Hosty|4"));
    // Each line leaves in its own write: the rest may still be on the way.
    EXPECT_TRUE(WaitUntil([&] { return players[1]->Heads(GameLine::Head::NoBo).size() >= 12; }));
    // Exactly twelve NoBo lines, one per slot of the row.
    EXPECT_EQ(players[1]->Heads(GameLine::Head::NoBo).size(), 12);
}

TEST_F(PartnerBooks, TheHostsOwnMeldGoesToItsPartnerUnderThePartnersName)
{
    ASSERT_TRUE(Sync());
    TurnIdx = 0;
    // Seat 0 is the host itself, so the move is fed in directly rather than through a peer.
    SendBook("Hosty", "Hosty|3|13|14|15");
    // Ann, the host's partner, receives the meld under her own name, while the others receive it
    // under "Hosty".
    ASSERT_TRUE(players[0]->WaitFor("|Book|Ann|3|13|14|15"));
    ASSERT_TRUE(players[1]->WaitFor("|Book|Hosty|3|13|14|15"));
    ASSERT_TRUE(players[2]->WaitFor("|Book|Hosty|3|13|14|15"));
    // Then the seat's count, to all but the host's own (absent) connection.
    ASSERT_TRUE(players[1]->WaitFor("|Host|Hosty|TeamA [ 0 cards in Foot ]"));
}

TEST_F(PartnerBooks, ATakeBackKeepsItsFieldsAsGivenAndIsFollowedByTheStatusOfTheTurn)
{
    ASSERT_TRUE(Sync());
    TurnIdx = 2;
    // Only the owner is rewritten: the slot goes on exactly as the caller wrote it.
    SendNoBook("Bob", "Bob|07");
    Player* ann = players[0].get();
    Player* dee = players[2].get();
    ASSERT_TRUE(dee->WaitFor("|NoBo|Dee|07"));
    ASSERT_TRUE(ann->WaitFor("|NoBo|Bob|07"));
    for (Player* p : {ann, dee}) {
        const int at = int(p->lines.indexOf(p->Heads(GameLine::Head::NoBo).value(0)));
        ASSERT_TRUE(p->WaitLines(at + 2)) << p->name.toStdString();
        EXPECT_EQ(p->lines[at + 1], "|Host|Bob|" + game->HandCount(2)) << p->name.toStdString();
    }
    // The host's own status line for seat 2 matches the count sent to the peers.
    EXPECT_EQ(game->HostMsg(2)->text(), game->HandCount(2));
    ASSERT_TRUE(Sync());
    // The seat that made the move is not sent its own take-back.
    EXPECT_TRUE(players[1]->Heads(GameLine::Head::NoBo).isEmpty());
}

TEST_F(BookMove, WithoutPartnersAMeldGoesOutAsItCameWithTheStatusOfTheTurn)
{
    TurnIdx = 2;
    // Without partners, Bob's meld reaches Ann with the owner and slot exactly as sent.
    SendBook("Bob", "Bob|3|13|14|15");
    ASSERT_TRUE(ann->WaitFor("|Book|Bob|3|13|14|15"));
    const int at = int(ann->lines.indexOf("|Book|Bob|3|13|14|15"));
    ASSERT_TRUE(ann->WaitLines(at + 2));
    EXPECT_EQ(ann->lines[at + 1], "|Host|Bob|[ 0 cards in Hand ]");
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(bob->Heads(GameLine::Head::Book).isEmpty());
}

TEST_F(BookMove, TheHostsChatIsShownOnceAndSentToEveryone)
{
    ASSERT_TRUE(Sync());
    SendChat("Hosty", "hello all");
    EXPECT_EQ(Chat().count("[Hosty] hello all"), 1);
    ASSERT_TRUE(ann->WaitFor("|Chat|[Hosty] hello all"));
    ASSERT_TRUE(bob->WaitFor("|Chat|[Hosty] hello all"));
}

TEST_F(BookMove, StopGameTellsThePlayersAndEmptiesTheTableButKeepsTheSeats)
{
    ASSERT_TRUE(Sync());
    // Score, book, hand and foot state is placed before the stop so that the checks below can show
    // each one is cleared.
    Scores.insert("Ann", 300);
    game->Books(15)->add(13);
    game->Hand()->Add(5);
    game->StopGame(false);
    ASSERT_TRUE(ann->WaitFor("|Game|Stop"));
    EXPECT_TRUE(Chat().contains("*Game Closed"));
    EXPECT_FALSE(GameOn);
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(Scores.isEmpty());
    EXPECT_TRUE(game->Books(15)->Cards.isEmpty());
    EXPECT_TRUE(game->Hand()->Cards.isEmpty());
    EXPECT_TRUE(game->Foot(1)->Cards.isEmpty());
    // The seats in PlayerList survive the stop, and the server keeps listening.
    EXPECT_EQ(PlayerList[1], "Ann");
    EXPECT_EQ(PlayerList[2], "Bob");
    EXPECT_TRUE(server->IsListening());
    // A second stop with no game running says nothing more.
    game->StopGame(false);
    EXPECT_EQ(Chat().count("*Game Closed"), 1);
}

} // namespace
