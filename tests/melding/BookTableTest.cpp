/*
 * Tests the book rules and the table's book commands. BookRules::Takes and Meets are pure checks.
 * The TableTest fixture drives Game::AddBook, RemoveBook, UndoMark, NoUndo and UndoBooks with
 * lines of the form name|slot|values, and also ResetBook, SideBooks and the going-out checks.
 * AsJoined makes the game a joined copy that lays the host's line as given. Otherwise the game
 * acts as host, taking each card out of the seat's Foot record and stopping at the first one it
 * lacks. Faults are reported as chat lines. Throughout, CardStart 0 means nothing can be taken
 * back, and CardStart n keeps the first n - 1 cards when a book is taken back.
 */
#include "TableFixture.h"

#include "melding/BookRules.h"

using namespace znkGlobals;
using namespace rank;

namespace {

// One Takes call: slot is the book's place in a row, wildInBook the wild cards already there, and
// wildChoice the wild-book rule; what names the case.
struct TakesCase
{
    const char* what;
    int slot;
    int32_t card;
    int32_t wildInBook;
    int wildChoice;
    bool legal;
};

TEST(BookRulesTakes, WhichSlotTakesWhichCard)
{
    // Slot s takes the rank three places above s: slot 0 threes, 1 fours, 11 aces. With a
    // wild-book choice, slot 0 takes only wild cards, even with 40 already in it. A natural book
    // takes a wild card beside two wild cards but not beside three. Value 0, 55 and slots -1 and
    // 12 are refused.
    const TakesCase cases[] = {
        {"a three on the threes book", 0, Card(Three), 0, 0, true},
        {"a four on the threes book", 0, Card(Four), 0, 0, false},
        {"a four on the fours", 1, Card(Four), 0, 0, true},
        {"a four on the fives", 2, Card(Four), 0, 0, false},
        {"an ace on the aces", 11, Card(Ace, 3), 0, 0, true},
        {"a three on the wild book", 0, Card(Three), 0, 1, false},
        {"a two on the wild book holding six", 0, Card(Two), 6, 1, true},
        {"a joker on the wild book holding many", 0, RedJoker, 40, 2, true},
        {"a joker beside two wild cards", 5, BlackJoker, 2, 0, true},
        {"a joker beside three wild cards", 5, BlackJoker, 3, 0, false},
        {"a two on the threes book beside two", 0, Card(Two), 2, 0, true},
        {"a two on the threes book beside three", 0, Card(Two), 3, 0, false},
        {"no card", 4, 0, 0, 0, false},
        {"past the jokers", 4, 55, 0, 0, false},
        {"a slot past the row", 12, Card(Two), 0, 0, false},
        {"a slot before the row", -1, Card(Two), 0, 0, false},
    };
    for (const TakesCase& c : cases)
        EXPECT_EQ(BookRules::Takes(c.slot, c.card, c.wildInBook, c.wildChoice), c.legal) << c.what;
}

TEST(BookRulesMeets, AChoiceAsksForOneBookMore)
{
    // Meets is true only when the books exceed the choice: choice 0 needs one book, choice 3 needs
    // four.
    EXPECT_FALSE(BookRules::Meets(0, 0));
    EXPECT_TRUE(BookRules::Meets(0, 1));
    EXPECT_FALSE(BookRules::Meets(3, 3));
    EXPECT_TRUE(BookRules::Meets(3, 4));
}

using BookTable = TableTest;

TEST_F(BookTable, ALineWithoutCardsOrOfAStrangerChangesNothingAndSaysNothing)
{
    AsJoined();
    Seat(1, QStringLiteral("Ann"));
    // No cards, a name with no seat, no slot, or an empty line: nothing is laid, nothing is
    // refused, and there is no chat or sound.
    for (const char* data : {"Ann|3", "Zed|3|13|14|15", "Ann", ""}) {
        const Game::Meld meld = game->AddBook(QString::fromLatin1(data));
        EXPECT_TRUE(meld.applied.isEmpty()) << data;
        EXPECT_FALSE(meld.refused) << data;
    }
    for (int b = 0; b < Game::BookCount; ++b)
        EXPECT_TRUE(game->Books(b)->Cards.isEmpty()) << b;
    EXPECT_TRUE(Chat().isEmpty());
    EXPECT_TRUE(platform.sounds.empty());
}

TEST_F(BookTable, AJoinedCopyLaysTheHostsLineOnTheOwnersRow)
{
    AsJoined();
    Seat(2, QStringLiteral("Bob"));
    // On a joined copy Bob's line lands on row 2 slot 3, the sixes. Cards 13 and 14 are sixes at 5
    // points each and 49 is wild at 20, giving Count 2, Wild 1 and 30 points. CardStart 1 marks
    // every card as this turn's.
    const Game::Meld meld = game->AddBook(QStringLiteral("Bob|3|13|14|49"));
    EXPECT_EQ(meld.applied, (QVector<int32_t>{13, 14, 49}));
    EXPECT_EQ(Book(2, 3)->Cards, (QVector<int32_t>{13, 14, 49}));
    EXPECT_EQ(Book(2, 3)->Count, 2);
    EXPECT_EQ(Book(2, 3)->Wild, 1);
    EXPECT_EQ(Book(2, 3)->Points, 5 + 5 + 20);
    EXPECT_EQ(Book(2, 3)->CardStart, 1);
}

TEST_F(BookTable, ACardThatDoesNotPlayStopsTheLineOnAJoinedCopy)
{
    AsJoined();
    Seat(2, QStringLiteral("Bob"));
    // Card 17 is a seven, so the line stops there, and 14 after it is never laid.
    const Game::Meld meld = game->AddBook(QStringLiteral("Bob|3|13|17|14"));
    EXPECT_TRUE(meld.refused);
    EXPECT_EQ(Book(2, 3)->Cards, (QVector<int32_t>{13}));
    EXPECT_EQ(ChatLines(), QStringList{"*Game Error: Bob tried to meld a card that doesn't play!"});
}

TEST_F(BookTable, ASlotOutsideTheRowIsRefusedBeforeAnyBookIsTouched)
{
    AsJoined();
    Seat(1, QStringLiteral("Ann"));
    Seat(2, QStringLiteral("Bob"));
    // Slot 12 of row 1 would be slot 0 of row 2.
    for (const char* data : {"Ann|12|1|2|3", "Ann|-1|49|50|51", "Ann|99|49"}) {
        game->Chat()->Clear();
        const Game::Meld meld = game->AddBook(QString::fromLatin1(data));
        EXPECT_TRUE(meld.refused) << data;
        EXPECT_EQ(ChatLines(), QStringList{"*Error processing 'AddBook' command"}) << data;
    }
    for (int b = 0; b < Game::BookCount; ++b)
        EXPECT_TRUE(game->Books(b)->Cards.isEmpty()) << b;
}

TEST_F(BookTable, TheHostTakesAMeldOutOfTheSeatRecordAndStopsAtACardItLacks)
{
    Seat(1, QStringLiteral("Ann"));
    // The host holds two sixes and a nine, so 13 and 14 are taken from Ann's Foot and the missing
    // 15 stops the line. The nine stays, worth 10.
    Hold(1, {Card(Six), Card(Six, 1), Card(Nine)});
    const Game::Meld meld = game->AddBook(QStringLiteral("Ann|3|13|14|15"));
    EXPECT_TRUE(meld.refused);
    EXPECT_EQ(meld.applied, (QVector<int32_t>{13, 14}));
    EXPECT_EQ(Book(1, 3)->Cards, (QVector<int32_t>{13, 14}));
    EXPECT_EQ(game->Foot(1)->Cards, (QVector<int32_t>{Card(Nine)}));
    EXPECT_EQ(game->Foot(1)->Points, 10);
    EXPECT_EQ(ChatLines(), QStringList{"*Game Error: Ann tried to meld a card they don't have!"});
}

TEST_F(BookTable, ACardThatDoesNotPlayStaysWithTheSeat)
{
    Seat(1, QStringLiteral("Ann"));
    Hold(1, {Card(Six), Card(Seven)});
    // The seven is refused by the rules and stays in Ann's Foot.
    const Game::Meld meld = game->AddBook(QStringLiteral("Ann|3|13|17"));
    EXPECT_TRUE(meld.refused);
    EXPECT_EQ(Book(1, 3)->Cards, (QVector<int32_t>{13}));
    EXPECT_EQ(game->Foot(1)->Cards, (QVector<int32_t>{Card(Seven)}));
    EXPECT_EQ(ChatLines(), QStringList{"*Game Error: Ann tried to meld a card that doesn't play!"});
}

TEST_F(BookTable, ACardMissingFromTheRecordIsNamedBeforeTheBookRules)
{
    Seat(1, QStringLiteral("Ann"));
    // 0 is no card and would not play either: the seat does not have it, so that is the fault.
    for (const char* data : {"Ann|4|0", "Ann|4|55", "Ann|4|17"}) {
        game->Chat()->Clear();
        EXPECT_TRUE(game->AddBook(QString::fromLatin1(data)).refused) << data;
        EXPECT_EQ(ChatLines(), QStringList{"*Game Error: Ann tried to meld a card they don't have!"}) << data;
    }
}

TEST_F(BookTable, TheHostsOwnSeatIsNotCheckedAgainstARecord)
{
    AsJoined();
    Seat(0, QStringLiteral("Hosty"));
    // Seat 0's line is laid whole without any held cards.
    EXPECT_EQ(game->AddBook(QStringLiteral("Hosty|1|5|6|7")).applied.size(), 3);
    EXPECT_EQ(Book(0, 1)->Count, 3);
}

TEST_F(BookTable, CompletingABookSoundsOnceAndAFullBookOnlyClicks)
{
    AsJoined();
    Seat(2, QStringLiteral("Bob"));
    // Five eights are already down. Adding two more eights and a wild card completes the book as
    // Black, with one discard sound and one glass sound.
    Lay(2, 5, {Card(Eight), Card(Eight, 1), Card(Eight, 2), Card(Eight, 3), Card(Eight)});
    game->AddBook(QStringLiteral("Bob|5|21|22|49"));
    EXPECT_EQ(Plays(Assets::Discardfx()), 1);
    EXPECT_EQ(Plays(Assets::Glassfx()), 1);
    EXPECT_EQ(Book(2, 5)->Booked, BookRecord::Black);
    platform.sounds.clear();
    // A further card on the finished book plays only the discard sound.
    game->AddBook(QStringLiteral("Bob|5|23"));
    EXPECT_EQ(Plays(Assets::Discardfx()), 1);
    EXPECT_EQ(Plays(Assets::Glassfx()), 0);
}

TEST_F(BookTable, RemoveBookRefusesWhatDoesNotNameOneBook)
{
    AsJoined();
    Seat(1, QStringLiteral("Ann"));
    Lay(1, 3, {13, 14, 15}, 1);
    // Refused: a slot outside 0 to 11, an extra field, a name with no seat, and no slot. The book
    // keeps all three cards each time.
    for (const char* data : {"Ann|12", "Ann|-1", "Ann|3|1", "Zed|3", "Ann"}) {
        game->Chat()->Clear();
        game->RemoveBook(QString::fromLatin1(data));
        EXPECT_EQ(ChatLines(), QStringList{"*Error processing 'RemoveBook' command"}) << data;
        EXPECT_EQ(Book(1, 3)->Cards.size(), 3) << data;
    }
}

TEST_F(BookTable, RemoveBookOfACommittedBookDoesNothing)
{
    AsJoined();
    Seat(1, QStringLiteral("Ann"));
    // CardStart 0: nothing laid this turn, so there is nothing to take back and no error.
    Lay(1, 3, {13, 14, 15}, 0);
    game->RemoveBook(QStringLiteral("Ann|3"));
    EXPECT_EQ(Book(1, 3)->Cards.size(), 3);
    EXPECT_TRUE(Chat().isEmpty());
}

TEST_F(BookTable, TheHostGivesATakenBackBookToTheSeatRecord)
{
    Seat(1, QStringLiteral("Ann"));
    TurnIdx = 1;
    // With CardStart 3 the first two cards stay. The other three go back to Ann's Foot and
    // CardStart and Wild drop to 0.
    Lay(1, 3, {13, 14, 15, 16, 49}, 3);
    game->RemoveBook(QStringLiteral("Ann|3"));
    EXPECT_EQ(Book(1, 3)->Cards, (QVector<int32_t>{13, 14}));
    EXPECT_EQ(Book(1, 3)->CardStart, 0);
    EXPECT_EQ(Book(1, 3)->Wild, 0);
    QVector<int32_t> back = game->Foot(1)->Cards;
    // Sorted because the order in which the cards return to the Foot is not checked.
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, (QVector<int32_t>{15, 16, 49}));
}

TEST_F(BookTable, APartnershipsBooksLieInTheRowOfItsFirstSeatOnEveryCopy)
{
    // Partnerships are seats 0 and 1 and seats 2 and 3, and their books lie in rows 0 and 2. The
    // same rows must result on the host, which needs the held cards, and on a joined copy.
    Partners = true;
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "joined");
        isHost = host;
        Seat(1, QStringLiteral("Ann"));
        Seat(3, QStringLiteral("Dee"));
        if (host) {
            Hold(1, {5, 6, 7});
            Hold(3, {9, 10, 11});
        }
        game->AddBook(QStringLiteral("Ann|1|5|6|7"));
        game->AddBook(QStringLiteral("Dee|2|9|10|11"));
        EXPECT_EQ(Book(0, 1)->Cards.size(), 3);
        EXPECT_EQ(Book(2, 2)->Cards.size(), 3);
        EXPECT_TRUE(Book(1, 1)->Cards.isEmpty());
        EXPECT_TRUE(Book(3, 2)->Cards.isEmpty());

        // A commit mark, a take-back and a departing player's books: the same rows.
        EXPECT_TRUE(game->UndoMark(QStringLiteral("Ann|1|2")));
        EXPECT_EQ(Book(0, 1)->CardStart, 2);
        TurnIdx = 1;
        game->RemoveBook(QStringLiteral("Ann|1"));
        EXPECT_EQ(Book(0, 1)->Cards, (QVector<int32_t>{5}));
        TurnIdx = 3;
        game->UndoBooks(3);
        EXPECT_TRUE(Book(2, 2)->Cards.isEmpty());
        game->AddBook(QStringLiteral("Dee|2|9|10|11"));
        // NoUndo commits seat 3's side, so the following RemoveBook leaves all three cards.
        game->NoUndo(3);
        EXPECT_EQ(Book(2, 2)->CardStart, 0);
        game->RemoveBook(QStringLiteral("Dee|2"));
        EXPECT_EQ(Book(2, 2)->Cards.size(), 3);
        // Empties books, Feet and TurnIdx so the joined pass starts from a bare table.
        for (int b = 0; b < Game::BookCount; ++b)
            game->ResetBook(game->Books(b));
        game->Foot(1)->Reset();
        game->Foot(3)->Reset();
        TurnIdx = 0;
    }
}

TEST_F(BookTable, ASidesBooksShowWhatWasLaidInAnEarlierTurn)
{
    Partners = true;
    Lay(2, 4, {17, 18, 19}, 1);       // all laid this turn
    Lay(2, 6, {25, 26, 27, 28}, 3);   // two of them in an earlier turn
    // SideBooks(3) reads row 2, seat 3's partnership row, and always returns all 12 slots.
    QVector<MeldCheck::Book> side = game->SideBooks(3);
    EXPECT_EQ(side.size(), 12);
    EXPECT_EQ(side[4].naturals, 3);
    EXPECT_EQ(side[4].points, 15);
    EXPECT_FALSE(side[4].committed);
    EXPECT_TRUE(side[6].committed);
    EXPECT_TRUE(MeldCheck::FirstMeldMade(side));
    // Sevens at 5 each (15) plus four nines at 10 each (40) make 55. The committed nines book
    // alone makes the first meld count as made.
    EXPECT_EQ(MeldCheck::Points(side), 55);

    // The older cards taken away, every card of the row is this turn's.
    game->ResetBook(Book(2, 6));
    Lay(2, 6, {25, 26, 27}, 1);
    // Seat 2 shares row 2, and with CardStart 1 on every book nothing was laid in an earlier turn.
    EXPECT_FALSE(MeldCheck::FirstMeldMade(game->SideBooks(2)));
    Partners = false;
}

TEST_F(BookTable, ACommitMarkMustFitItsBook)
{
    AsJoined();
    Seat(1, QStringLiteral("Ann"));
    Lay(1, 3, {13, 14, 15}, 0);
    // A mark must be between 0 and the card count (3 here) on a seated player's book in slots 0 to
    // 11, and must be the only field after the slot.
    for (const char* data : {"Ann|3|4", "Ann|3|-1", "Ann|12|0", "Zed|3|1", "Ann|3", "Ann|3|1|1"}) {
        game->Chat()->Clear();
        EXPECT_FALSE(game->UndoMark(QString::fromLatin1(data))) << data;
        EXPECT_EQ(ChatLines(), QStringList{"*Error processing 'Undo' command"}) << data;
        EXPECT_EQ(Book(1, 3)->CardStart, 0) << data;
    }
    EXPECT_TRUE(game->UndoMark(QStringLiteral("Ann|3|3")));
    EXPECT_EQ(Book(1, 3)->CardStart, 3);
}

TEST_F(BookTable, NoUndoOfASeatOutsideTheTableOnlySaysSo)
{
    Lay(0, 3, {13, 14, 15}, 1);
    // Seats are 0 to 3, so 4 only reports an error. NoUndo(0) then clears the mark.
    game->NoUndo(4);
    EXPECT_EQ(ChatLines(), QStringList{"*Error processing 'NoUndo' command"});
    EXPECT_EQ(Book(0, 3)->CardStart, 1);
    game->NoUndo(0);
    EXPECT_EQ(Book(0, 3)->CardStart, 0);
}

TEST_F(BookTable, UndoBooksTakesBackEveryOpenBookOfTheSeat)
{
    AsJoined();
    Seat(1, QStringLiteral("Ann"));
    Lay(1, 3, {13, 14, 15}, 2);
    Lay(1, 4, {17, 18, 19}, 0);
    Lay(1, 5, {21, 22, 23}, 1);
    // Per book: CardStart 2 keeps one card, 0 keeps all three, and 1 takes back every card.
    game->UndoBooks(1);
    EXPECT_EQ(Book(1, 3)->Cards, (QVector<int32_t>{13}));
    EXPECT_EQ(Book(1, 4)->Cards.size(), 3);
    EXPECT_TRUE(Book(1, 5)->Cards.isEmpty());
}

TEST_F(BookTable, ResetBookEmptiesACompleteBookAndKeepsTheWildBook)
{
    BookCanvas* wild = Book(0, 0);
    wild->IsWildBook = true;
    // Seven wild cards in a wild book; Update is needed to set Booked.
    Lay(0, 0, {49, 50, 51, 52, 53, 54, 49}, 3);
    wild->Update();
    EXPECT_EQ(wild->Booked, BookRecord::WildBook);
    game->ResetBook(wild);
    EXPECT_TRUE(wild->Cards.isEmpty());
    EXPECT_EQ(wild->Booked, BookRecord::Open);
    EXPECT_EQ(wild->Count + wild->Wild + wild->Points + wild->CardStart, 0);
    // The reset clears the cards, the counts and the status, but the left lock of a wild book
    // stays.
    EXPECT_TRUE(wild->LockLeft);
}

TEST_F(BookTable, GoingOutNeedsTheRequiredBlackAndRedBooks)
{
    Seat(1, QStringLiteral("Ann"));
    const QVector<int32_t> clean = {Card(Nine), Card(Nine, 1), Card(Nine, 2), Card(Nine, 3), Card(Nine), Card(Nine, 1), Card(Nine, 2)};
    const QVector<int32_t> dirty = {Card(Ten), Card(Ten, 1), Card(Ten, 2), Card(Ten, 3), Card(Ten), Card(Two), Card(Two, 1)};
    const QVector<int32_t> wild = {49, 50, 51, 52, 53, 54, 49};
    Book(1, 0)->IsWildBook = true;
    Lay(1, 0, wild);
    Lay(1, 7, clean);
    Lay(1, 11, {Card(Ace), Card(Ace, 1), Card(Ace, 2)});
    // A wild book does not count as the black book, even with a clean book of seven nines laid.
    EXPECT_FALSE(game->HasRedBlack(QStringLiteral("Ann"))) << "a wild book is not black";
    Lay(1, 8, dirty);
    // Seven tens with two wild cards make the red book, and with one black and one red Ann may go
    // out. An unseated name may not.
    EXPECT_TRUE(game->HasRedBlack(QStringLiteral("Ann")));
    EXPECT_FALSE(game->HasRedBlack(QStringLiteral("Zed")));
    // Cell (5, 3) is the red requirement: choice 1 asks for a second red book.
    Options.SetCell(5, 3, QStringLiteral("1"));
    EXPECT_FALSE(game->HasRedBlack(QStringLiteral("Ann")));
    // Cell (5, 0) is the black requirement, and like Meets, choice 3 needs four black books.
    Options.SetCell(5, 0, QStringLiteral("3"));
    EXPECT_FALSE(game->HasBlack(3));
    EXPECT_TRUE(game->HasBlack(4));
    Book(1, 0)->IsWildBook = false;
}

TEST_F(BookTable, APartnersGoingOutCountsItsPartnershipsRow)
{
    Partners = true;
    Seat(1, QStringLiteral("Ann"));
    Seat(3, QStringLiteral("Dee"));
    // Books in row 0 count for seats 0 and 1 (Hosty and Ann) but not for Dee in seat 3. Without
    // partners Ann's own row 1 is empty.
    Lay(0, 7, {17, 18, 19, 20, 17, 18, 19});
    Lay(0, 8, {21, 22, 23, 24, 21, 49, 50});
    EXPECT_TRUE(game->HasRedBlack(QStringLiteral("Ann")));
    EXPECT_TRUE(game->HasRedBlack(QStringLiteral("Hosty")));
    EXPECT_FALSE(game->HasRedBlack(QStringLiteral("Dee")));
    Partners = false;
    EXPECT_FALSE(game->HasRedBlack(QStringLiteral("Ann")));
}

} // namespace
