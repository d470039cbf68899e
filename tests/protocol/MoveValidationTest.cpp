/*
 * Plays a hosted round with two joined players, Ann and Bob, and sends lines in Ann's name to
 * check how the host judges them. The Moves fixture deals the round. It then snapshots the host's
 * table with TableState at the first sign of a refusal, so a drop can be compared with the table
 * as it stood before the line. Legal draws, pick-ups, discards and ways of going out are traced
 * card by card. The ForgedLines and MeldLines tables each send one line on a freshly staged table.
 * They expect either the move to be played and relayed, or Ann to be dropped with the table
 * unchanged and nothing of the move passed to Bob.
 */
#include "rounds/RoundHarness.h"

#include <QMap>
#include <QPainter>

// A joined player's lines as the host takes them: the moves that pass, and forged ones that
// must leave every table as it was.

using namespace roundharness;
using namespace znkGlobals;

namespace {

// Ann's seat. Her books are numbered kAnn * 12 + slot, twelve slots to a seat.
constexpr int kAnn = 1;

// Everything the host holds of the table, to compare before and after a line.
QStringList TableState(const Game& game)
{
    // Cards are compared by value in their order, joined with commas, so a reordering also counts
    // as a change.
    auto list = [](const QVector<int32_t>& v) {
        QStringList t;
        for (int32_t c : v)
            t << QString::number(c);
        return t.join(u',');
    };
    QStringList state;
    QVector<int32_t> hand;
    for (const CardID& c : game.Hand()->Cards)
        hand << c.Value;
    state << QStringLiteral("hand ") + list(hand);
    // Each seat's entry holds its cards, its FootCards text and Enabled.
    for (int s = 0; s < Game::Seats; ++s) {
        const FootCanvas* f = game.Foot(s);
        state << QStringLiteral("seat %1 %2 foot %3 %4").arg(s).arg(list(f->Cards), f->FootCards).arg(f->Enabled);
    }
    for (int b = 0; b < Game::BookCount; ++b) {
        // Empty books are left out, so only books holding cards appear.
        if (!game.Books(b)->Cards.isEmpty())
            state << QStringLiteral("book %1 %2").arg(b).arg(list(game.Books(b)->Cards));
    }
    // Discards and RndDeck are the shared pile and stock.
    state << QStringLiteral("pile ") + list(Discards) << QStringLiteral("stock ") + list(RndDeck);
    return state;
}

class Moves : public RoundTest
{
protected:
    // Host, Ann (seat 1, who plays first) and Bob (seat 2), round 1 dealt.
    void Deal()
    {
        Join({QStringLiteral("Ann"), QStringLiteral("Bob")});
        Start();
        ASSERT_TRUE(Sync());
        ASSERT_EQ(WhoTurn, QStringLiteral("Ann"));
        // A chat error line is the moment of a refusal, before the drop's own effects.
        m_chatWatch = QObject::connect(game->Chat(), &QTextEdit::textChanged, game->Chat(), [this] {
            if (!atRefusal && (Chat().contains(QStringLiteral("*Game Error:")) || Chat().contains(QStringLiteral("*Error processing"))))
                atRefusal = TableState(*game);
        });
        cSocket* sock = server->Get(QStringLiteral("Ann"));
        // Ann's socket signals each command it receives; whichever watch fires first after the
        // reset sets the snapshot.
        QObject::connect(sock, &PlixSocket::CmdReceived, sock, [this] {
            if (!atRefusal)
                atRefusal = TableState(*game);
        });
    }

    // The chat watch's lambda captures this, so it has to be cut before the fixture goes away.
    void TearDown() override
    {
        // The chat pane outlives the test.
        QObject::disconnect(m_chatWatch);
        RoundTest::TearDown();
    }

    // P(0) is Ann and P(1) is Bob, in the order they joined.
    Player& Ann() { return P(0); }
    Player& Bob() { return P(1); }
    FootCanvas* AnnSeat() { return game->Foot(kAnn); }

    void AnnDraws()
    {
        Ann().Send(GameLine::Draw());
        // NoDraw clearing on Ann's seat shows that the host has taken the draw.
        ASSERT_TRUE(WaitUntil([&] { return !AnnSeat()->NoDraw; }));
        ASSERT_TRUE(Sync());
    }

    // Ann's side made its first meld in an earlier turn: a book of three aces, committed.
    void AnnHasMelded()
    {
        // Slot 11 of Ann's twelve; each ace comes from FromStock(12).
        BookCanvas* aces = game->Books(kAnn * 12 + 11);
        for (int k = 0; k < 3; ++k)
            aces->add(FromStock(12));
        aces->CardStart = 0;
    }

    // A pile of n cards whose top is a seven, Ann holding two sevens and a joker more; unless
    // told otherwise her side has made its first meld, so the pick-up needs no points.
    void PileOfSevens(int n, bool melded = true)
    {
        if (melded)
            AnnHasMelded();
        // Adds n - 1 cards of rank indices 3 to 6 in turn, then the seven on top. With n = 4, the
        // pile runs 3, 4, 5, then the top.
        for (int k = 0; k < n - 1; ++k)
            Discards.append(FromStock(3 + k % 4));
        Discards.append(FromStock(5));
        sevens = {FromStock(5), FromStock(5)};
        joker = FromStock(0, true);
        // The two sevens and the joker join Ann's seat so that pick-up lines can name them.
        for (int32_t c : {sevens[0], sevens[1], joker})
            AnnSeat()->Add(c);
    }
    QString PickUp(const QStringList& fields) const
    {
        // The fields follow "Discards|": the owner, the book slot, then the cards.
        return GameLine::Head::Deal + QStringLiteral("Discards|") + fields.join(u'|');
    }
    QString N(int32_t v) const { return QString::number(v); }

    void AnnHasBooks()
    {
        GiveBooks(kAnn);
        ASSERT_TRUE(game->HasRedBlack(QStringLiteral("Ann")));
    }
    void AnnPlaysDown(int keep, bool takeFoot) { PlayDown(kAnn, keep, takeFoot); }

    // The table as the host held it when the refusal came; empty until a watch fills it.
    std::optional<QStringList> atRefusal;
    // Set only by PileOfSevens; the other setups leave these empty or 0.
    QVector<int32_t> sevens;
    int32_t joker = 0;

private:
    QMetaObject::Connection m_chatWatch;
};

// ---- Moves that pass

TEST_F(Moves, ADrawDealsTwoStockCardsToTheRecordAndTheDrawer)
{
    Deal();
    // The stock's top is its end, so the drawn pair is its last card and then the one before it.
    const QVector<int32_t> top2 = {RndDeck[RndDeck.size() - 1], RndDeck[RndDeck.size() - 2]};
    Ann().Send(GameLine::Draw());
    ASSERT_TRUE(Ann().WaitFor(GameLine::Deal(top2)));
    // Eleven dealt cards plus the two drawn.
    EXPECT_EQ(AnnSeat()->Cards.size(), 13);
    EXPECT_EQ(AnnSeat()->Cards.mid(11), top2);
    EXPECT_FALSE(AnnSeat()->NoDraw);
    // Bob learns only Ann's new hand count, not the cards.
    ASSERT_TRUE(Bob().WaitFor(GameLine::Host(QStringLiteral("Ann"), QStringLiteral("[ 13 cards in Hand ]"))));
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

TEST_F(Moves, APickUpMeldsTheTopAndDealsTheRestOfTheTakeThenShowsThePile)
{
    Options.SetCell(DiscardsRule, 0, QStringLiteral("1"));   // "Draw 3"
    Deal();
    PileOfSevens(6);
    const QVector<int32_t> pile = Discards;
    const int held = int(AnnSeat()->Cards.size());
    // The fields are the owner, slot 4, the two sevens and the pile's top; under Draw 3 the top is
    // melded and two more cards come off the pile.
    const QString rest = QStringLiteral("Ann|4|%1|%2|%3").arg(sevens[0]).arg(sevens[1]).arg(pile.last());
    // The pile's next paint draws the frame and clears the flag.
    bool framed = false;
    const auto paint = game->Discard()->Paint;
    // Wraps the pile's paint to catch LockLeft before a paint clears it. The original paint is put
    // back at the end, since the wrapper captures locals by reference.
    game->Discard()->Paint = [&, paint](QPainter& g) {
        framed = framed || game->Discard()->LockLeft;
        paint(g);
    };
    Ann().Send(GameLine::Head::Deal + QStringLiteral("Discards|") + rest);

    // The top card and two more: the pile's next two from the top down.
    const QString newTop = GameLine::PileTaken(pile[2]);
    ASSERT_TRUE(Ann().WaitFor(GameLine::DisC(newTop, 3)));
    const QStringList annSaw = Ann().Take();
    // Worked through a pile of six: pile[5] is melded, pile[4] and pile[3] are dealt, and pile[2]
    // is the new top with three cards left.
    EXPECT_EQ(annSaw, (QStringList{GameLine::Deal({pile[4], pile[3]}), GameLine::DisC(newTop, 3)}));
    ASSERT_TRUE(Bob().WaitFor(GameLine::Book(QStringLiteral("Ann"), 4, {sevens[0], sevens[1], pile.last()})));
    ASSERT_TRUE(Bob().WaitFor(GameLine::DisC(newTop, 3)));

    EXPECT_EQ(game->Books(kAnn * 12 + 4)->Cards, (QVector<int32_t>{sevens[0], sevens[1], pile.last()}));
    EXPECT_EQ(game->Books(kAnn * 12 + 4)->CardStart, 0);
    EXPECT_EQ(Discards, pile.mid(0, 3));
    // Two sevens leave the hand for the book and two pile cards arrive.
    EXPECT_EQ(AnnSeat()->Cards.size(), held - 2 + 2);
    EXPECT_FALSE(AnnSeat()->NoDraw);
    // Either a paint saw the frame, or no paint has run yet and the flag is still set.
    EXPECT_TRUE(framed || game->Discard()->LockLeft);
    game->Discard()->Paint = paint;
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

TEST_F(Moves, APickUpUnderDrawAllThatEmptiesThePileSaysSo)
{
    Options.SetCell(DiscardsRule, 0, QStringLiteral("7"));   // "Draw All"
    Deal();
    PileOfSevens(3);
    const QVector<int32_t> pile = Discards;
    // Under Draw All, a pile of three gives its top to the book and deals the other two, leaving
    // none.
    Ann().Send(PickUp({QStringLiteral("Ann"), QStringLiteral("4"), N(sevens[0]), N(sevens[1]), N(pile.last())}));
    ASSERT_TRUE(Ann().WaitFor(GameLine::DisC(GameLine::PileTakenEmpty(), 0)));
    EXPECT_TRUE(Ann().lines.contains(GameLine::Deal({pile[1], pile[0]})));
    ASSERT_TRUE(Bob().WaitFor(GameLine::DisC(GameLine::PileTakenEmpty(), 0)));
    EXPECT_TRUE(Discards.isEmpty());
}

TEST_F(Moves, APickUpIsAFirstMeldWhenItReachesTheMinimum)
{
    Options.SetCell(DiscardsRule, 0, QStringLiteral("1"));   // "Draw 3"
    Deal();
    PileOfSevens(4, false);
    // Three sevens and a joker: 80 points of the round's 50.
    const QVector<int32_t> meld{sevens[0], sevens[1], joker, Discards.last()};
    // The joker is named as well, so the meld reaches the minimum although the side has not melded
    // before.
    Ann().Send(PickUp({QStringLiteral("Ann"), QStringLiteral("4"), N(sevens[0]), N(sevens[1]), N(joker), N(meld.last())}));
    ASSERT_TRUE(Bob().WaitFor(GameLine::Book(QStringLiteral("Ann"), 4, meld)));
    EXPECT_EQ(game->Books(kAnn * 12 + 4)->Cards, meld);
    EXPECT_FALSE(Ann().closed);
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

TEST_F(Moves, ADiscardPassesTheTurnAndAnEmptiedHandTakesUpTheFoot)
{
    Deal();
    AnnDraws();
    // Down to one card with the foot still down, so the discard empties the hand.
    AnnPlaysDown(1, false);
    const int32_t last = AnnSeat()->Cards.first();
    // The foot's text is kept before the discard, because Ann must receive it as a line once her
    // hand empties.
    const QString footLine = AnnSeat()->FootCards;
    Ann().Send(GameLine::Discard(last));
    ASSERT_TRUE(Ann().WaitFor(footLine));
    ASSERT_TRUE(Bob().WaitFor(GameLine::Turn(QStringLiteral("Bob"))));
    const QStringList bobSaw = Bob().Take();
    EXPECT_TRUE(bobSaw.contains(GameLine::DisC(N(last), 1)));
    EXPECT_TRUE(bobSaw.contains(GameLine::NoFo(QStringLiteral("Ann"))));
    // NoFo must reach Bob before the turn passes to him.
    EXPECT_LT(bobSaw.indexOf(GameLine::NoFo(QStringLiteral("Ann"))), bobSaw.indexOf(GameLine::Turn(QStringLiteral("Bob"))));
    // Her hand is now the foot's eleven cards, and the seat's Enabled reads false once the foot is
    // taken up.
    EXPECT_EQ(AnnSeat()->Cards.size(), 11);
    EXPECT_FALSE(AnnSeat()->Enabled);
    EXPECT_EQ(Discards.last(), last);
    // Turn index 2 is Bob's seat.
    EXPECT_EQ(TurnIdx, 2);
}

TEST_F(Moves, GoingOutWithTheBooksEndsTheRound)
{
    Deal();
    AnnDraws();
    AnnHasBooks();
    AnnPlaysDown(1, true);
    const int32_t last = AnnSeat()->Cards.first();
    Ann().Send(GameLine::DiscardOut(last));
    // RoundOn is shared state that clears when the host ends the round.
    ASSERT_TRUE(WaitUntil([] { return !RoundOn; }));
    ASSERT_TRUE(Bob().WaitFor(GameLine::DisC(GameLine::PileOut(), 1)));
    EXPECT_TRUE(Bob().lines.contains(GameLine::DisC(N(last), 1)));
    EXPECT_TRUE(AnnSeat()->Cards.isEmpty());
}

TEST_F(Moves, GoingOutByMeldEndsTheRoundInTheExactScoreLines)
{
    Deal();
    AnnDraws();
    AnnHasBooks();
    AnnPlaysDown(0, true);
    // Three sevens are given after she has played everything down, then melded into slot 4 to
    // empty her hand.
    const QVector<int32_t> three{FromStock(5), FromStock(5), FromStock(5)};
    for (int32_t c : three)
        AnnSeat()->Add(c);
    ASSERT_TRUE(Sync());
    Ann().Send(GameLine::Book(QStringLiteral("Ann"), 4, three));
    Ann().Send(GameLine::GoOut());
    ASSERT_TRUE(WaitUntil([] { return !RoundOn; }));
    // Settle returns each player's lines, Ann's first and Bob's second.
    const auto seen = Settle();
    ASSERT_TRUE(seen.has_value());
    const QStringList bob = (*seen)[1];
    // 995 for books and board plus the 100 bonus gives 1095.
    const QString annScore = QStringLiteral("Round 1 Points: Books&&Board[995]+Bonus[100]=1095");
    const int book = int(bob.indexOf(GameLine::Book(QStringLiteral("Ann"), 4, three)));
    const int out = int(bob.indexOf(GameLine::DisC(GameLine::PileOut(), 0)));
    const int score = int(bob.indexOf(GameLine::Host(QStringLiteral("Ann"), annScore)));
    EXPECT_GE(book, 0) << bob.join(u'\n').toStdString();
    // The book comes first, then the out line, then Ann's score in the host's words, followed
    // directly by the Scor line.
    EXPECT_GT(out, book);
    EXPECT_GT(score, out);
    EXPECT_EQ(bob.value(score + 1), GameLine::Scor(QStringLiteral("Ann"), GameLine::ScoreText(1095)));
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Ann went out!")));
    EXPECT_TRUE(AnnSeat()->UseFocusRing);
}

// ---- Forged lines, each on a fresh table

enum class Setup { OnTurn, Drawn, OffTurn, Between, OffTurnBetween, AfterOut, Pile, PileUnmelded, PileDrawn, BooksDrawn };

struct Forged
{
    const char* what;
    Setup setup;
    // The line; %1 and %2 are Ann's two sevens, %3 her joker, %4 the pile's top.
    const char* line;
    const char* ending;       // the host's chat ending; "" for an ignored line
    const char* discards = "1";   // the Discards rule for pile rows
};

// Lets googletest print a row by its description in failure messages.
void PrintTo(const Forged& row, std::ostream* os)
{
    *os << row.what;
}

class ForgedLines : public Moves, public ::testing::WithParamInterface<Forged>
{
};

TEST_P(ForgedLines, LeaveEveryTableAsItWas)
{
    const Forged row = GetParam();
    // Set before Deal so the round is dealt under the row's rule.
    Options.SetCell(DiscardsRule, 0, QString::fromLatin1(row.discards));
    Deal();
    // Stages the table for the row; only the pile setups give Ann sevens and a joker.
    switch (row.setup) {
    case Setup::OnTurn:
        break;
    case Setup::Drawn:
        AnnDraws();
        break;
    case Setup::OffTurn:
        AnnDraws();
        Ann().DiscardFirst();
        ASSERT_TRUE(Bob().WaitFor(GameLine::Turn(QStringLiteral("Bob"))));
        break;
    case Setup::Between:
        // EndRound leaves the table between rounds.
        EndRound();
        break;
    case Setup::OffTurnBetween:
        AnnDraws();
        Ann().DiscardFirst();
        ASSERT_TRUE(Bob().WaitFor(GameLine::Turn(QStringLiteral("Bob"))));
        EndRound();
        break;
    case Setup::AfterOut:
        AnnDraws();
        AnnHasBooks();
        AnnPlaysDown(0, true);
        Ann().Send(GameLine::GoOut());
        // Once Ann has gone out the round is over, so her next line arrives with no round on.
        ASSERT_TRUE(WaitUntil([] { return !RoundOn; }));
        break;
    case Setup::Pile:
        PileOfSevens(4);
        break;
    case Setup::PileUnmelded:
        PileOfSevens(4, false);
        break;
    case Setup::PileDrawn:
        AnnDraws();
        PileOfSevens(4);
        break;
    case Setup::BooksDrawn:
        AnnDraws();
        AnnHasBooks();
        break;
    }
    ASSERT_TRUE(Sync());
    const QStringList before = TableState(*game);
    // Setup lines already filled the snapshot, so it is cleared just before the judged line.
    atRefusal.reset();

    QString line = QString::fromLatin1(row.line);
    // Rows without a pile leave sevens empty, so value() turns %1 and %2 into 0; an empty pile
    // turns %4 into 0, and joker stays 0 unless a pile was staged.
    line.replace(QStringLiteral("%1"), N(sevens.value(0)))
        .replace(QStringLiteral("%2"), N(sevens.value(1)))
        .replace(QStringLiteral("%3"), N(joker))
        .replace(QStringLiteral("%4"), N(Discards.isEmpty() ? 0 : Discards.last()));
    Ann().Send(line);

    const QString ending = QString::fromLatin1(row.ending);
    // An empty ending means the host ignores the line: nobody is sent anything, Ann stays
    // connected and the table is unchanged.
    if (ending.isEmpty()) {
        const auto seen = Settle();
        ASSERT_TRUE(seen.has_value());
        EXPECT_FALSE(Ann().closed);
        EXPECT_EQ((*seen)[0], QStringList{});
        EXPECT_EQ((*seen)[1], QStringList{});
        EXPECT_EQ(TableState(*game), before);
        EXPECT_FALSE(Chat().contains(QStringLiteral("*Game Error")));
        EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
        return;
    }
    ASSERT_TRUE(Ann().WaitClosed());
    ASSERT_TRUE(atRefusal.has_value());
    EXPECT_EQ(*atRefusal, before);
    // An ending starting "Err:" is a line sent to Ann herself, and one starting with '*' is chat
    // text to find as written. Any other ending is the tail of a single "*Game Error: Ann" chat
    // line.
    if (ending.startsWith(QLatin1String("Err:"))) {
        // errs is compared without the four-character "Err:" head.
        EXPECT_EQ(Ann().errs, QStringList{ending.mid(4)});
        EXPECT_FALSE(Chat().contains(QStringLiteral("*Game Error")));
    } else if (ending.startsWith(u'*')) {
        EXPECT_TRUE(Chat().contains(ending)) << Chat().toStdString();
    } else {
        EXPECT_EQ(Chat().count(QStringLiteral("*Game Error:")), 1);
        EXPECT_TRUE(Chat().contains(QStringLiteral("*Game Error: Ann") + ending)) << Chat().toStdString();
    }
    // Bob hears of Ann's move nothing at all: only her leaving and what follows it.
    ASSERT_TRUE(WaitUntil([&] { return Bob().lines.contains(GameLine::RemP(QStringLiteral("Ann"))); }));
    const QStringList bobSaw = Bob().lines;
    // Ann's removal must be the first thing Bob sees, with no book, unbook, foot or deal line
    // anywhere after it.
    EXPECT_EQ(bobSaw.first(), GameLine::RemP(QStringLiteral("Ann")));
    for (const QString& l : bobSaw) {
        for (const QString& head : {GameLine::Head::Book, GameLine::Head::NoBo, GameLine::Head::NoFo, GameLine::Head::Deal})
            EXPECT_FALSE(l.startsWith(head)) << l.toStdString();
    }
    // The drop finished Ann's turn without making or losing a card.
    EXPECT_EQ(LedgerOff(), QString());
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

// A row's fifth field, where given, changes the Discards rule; the other rows play under "1".
INSTANTIATE_TEST_SUITE_P(
    Table, ForgedLines,
    ::testing::Values(
        Forged{"draw off turn", Setup::OffTurn, "|Draw|", " played out of turn!"},
        Forged{"discard off turn", Setup::OffTurn, "|DisC|5", " played out of turn!"},
        Forged{"draw between rounds", Setup::Between, "|Draw|", ""},
        Forged{"draw off turn between rounds", Setup::OffTurnBetween, "|Draw|", ""},
        Forged{"discard between rounds", Setup::Between, "|DisC|Out", ""},
        Forged{"pick-up between rounds", Setup::Between, "|Deal|Discards|Ann|4|1|2|3", ""},
        Forged{"out again", Setup::AfterOut, "|DisC|Out", ""},
        Forged{"draw after out", Setup::AfterOut, "|Draw|", ""},
        Forged{"book after out", Setup::AfterOut, "|Book|Ann|5|25|26|27", ""},
        Forged{"second draw", Setup::Drawn, "|Draw|", " sent an invalid command!"},
        Forged{"turn line", Setup::OnTurn, "|Turn|Ann", " sent an invalid command!"},
        Forged{"identification", Setup::OnTurn, "|Usr3|Ann|0|27||", " sent an invalid command!"},
        Forged{"foot deal", Setup::OnTurn, "|Deal|Foot|1|2|3", ""},
        Forged{"pick-up of 4 fields", Setup::Pile, "|Deal|Discards|Ann|4|%1|%4", " tried to play an invalid discard!"},
        Forged{"pick-up, wrong top", Setup::Pile, "|Deal|Discards|Ann|4|%1|%2|%1", " tried to play an invalid discard!"},
        Forged{"pick-up, pile of 2", Setup::Pile, "|Deal|Discards|Ann|4|%1|%2|%4", " tried to play an invalid discard!", "0"},
        Forged{"pick-up, another owner", Setup::Pile, "|Deal|Discards|Bob|4|%1|%2|%4", " tried to play an invalid discard!"},
        Forged{"pick-up under No Draw", Setup::Pile, "|Deal|Discards|Ann|4|%1|%2|%4", " tried to play an invalid discard!", "0"},
        Forged{"pick-up, Draw 5 of 4", Setup::Pile, "|Deal|Discards|Ann|4|%1|%2|%4", " tried to play an invalid discard!", "3"},
        Forged{"pick-up after a draw", Setup::PileDrawn, "|Deal|Discards|Ann|4|%1|%2|%4", " tried to play an invalid discard!"},
        Forged{"pick-up, card not held", Setup::Pile, "|Deal|Discards|Ann|4|%1|%4|%4", " tried to play an invalid discard!"},
        Forged{"pick-up, one natural", Setup::Pile, "|Deal|Discards|Ann|4|%1|%3|%4", " tried to play an invalid discard!"},
        Forged{"pick-up, wrong slot", Setup::Pile, "|Deal|Discards|Ann|5|%1|%2|%4", " tried to play an invalid discard!"},
        Forged{"pick-up, slot -1", Setup::Pile, "|Deal|Discards|Ann|-1|%1|%2|%4", " tried to play an invalid discard!"},
        Forged{"pick-up, slot huge", Setup::Pile, "|Deal|Discards|Ann|99999999999|%1|%2|%4", " tried to play an invalid discard!"},
        Forged{"pick-up, words", Setup::Pile, "|Deal|Discards|Ann|four|seven|seven|top", " tried to play an invalid discard!"},
        Forged{"pick-up, bare", Setup::Pile, "|Deal|Discards|", " tried to play an invalid discard!"},
        Forged{"pick-up short of the first meld", Setup::PileUnmelded, "|Deal|Discards|Ann|4|%1|%2|%4", " tried to play an invalid discard!"},
        Forged{"book for another player", Setup::Pile, "|Book|Bob|4|%1|%2", " tried to book another player!"},
        Forged{"book on slot 12", Setup::Pile, "|Book|Ann|12|%1|%2", "*Error processing 'AddBook' command"},
        Forged{"book on slot -1", Setup::Pile, "|Book|Ann|-1|%1|%2", "*Error processing 'AddBook' command"},
        Forged{"book of a card that does not play", Setup::Pile, "|Book|Ann|5|%1", " tried to meld a card that doesn't play!"},
        Forged{"unbook for another player", Setup::OnTurn, "|NoBo|Bob|4", " tried to unbook another player!"},
        Forged{"too few fields", Setup::Drawn, "|Book|Ann", ""},
        Forged{"discard before draw", Setup::OnTurn, "|DisC|5", " tried to discard before draw!"},
        Forged{"discard 0", Setup::Drawn, "|DisC|0", " sent an invalid discard!"},
        Forged{"discard 55", Setup::Drawn, "|DisC|55", " sent an invalid discard!"},
        Forged{"discard negative", Setup::Drawn, "|DisC|-5", " sent an invalid discard!"},
        Forged{"discard huge", Setup::Drawn, "|DisC|99999999999", " sent an invalid discard!"},
        Forged{"discard words", Setup::Drawn, "|DisC|seven", " sent an invalid discard!"},
        Forged{"discard of a card not held", Setup::PileDrawn, "|DisC|%4", " sent an invalid discard!"},
        Forged{"out without the books", Setup::Drawn, "|DisC|Out", "Err:*1 Black and 1 Red to go Out"},
        Forged{"out with cards left", Setup::BooksDrawn, "|DisC|Out", " tried to go out too early!"},
        Forged{"discard and out with cards left", Setup::BooksDrawn, "|DisC|%4Out", " tried to go out too early!"}),
    [](const ::testing::TestParamInfo<Forged>& info) {
        // googletest allows only letters, digits and underscores in parameter names, so every
        // other character becomes an underscore.
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(Moves, GoingOutWithTheFootStillDownIsTooEarlyAndNothingMoves)
{
    Deal();
    AnnDraws();
    AnnHasBooks();
    // Playing down to nothing without taking the foot leaves it down, so going out is refused.
    AnnPlaysDown(0, false);
    ASSERT_TRUE(Sync());
    const QStringList before = TableState(*game);
    atRefusal.reset();
    Ann().Send(GameLine::GoOut());
    ASSERT_TRUE(Ann().WaitClosed());
    ASSERT_TRUE(atRefusal.has_value());
    // The snapshot taken at the refusal must match the table before the line.
    EXPECT_EQ(*atRefusal, before);
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Game Error: Ann tried to go out too early!")));
}

// ---- Melds, judged by the rules the table itself plays by

// Ann's hand: her own cards with the named ones, or only the named ones.
enum class Hand { Drawn, OnlyJacks, OnlyJacksAndQueens, OnlyJacksAndAFour, OnlyAFour, FoursAndFives, EightsAndQueens, TwoSevens };

struct MeldRow
{
    const char* what;
    bool melded;          // Ann's side made its first meld in an earlier turn (seven tens, slot 7)
    Hand hand;
    // Lines taken first, then the line judged. Cards by name: E0..E5 eights, J0..J2 jacks,
    // Q0..Q6 queens, W0..W3 twos (W when Ann is given one), X a four, F0..F6 fours, V0..V5
    // fives, S0 and S1 sevens and T the top of a pile of sevens; the round asks 50 points of a
    // first meld.
    QStringList taken;
    const char* line;
    const char* ending;   // "" when the line is taken too
    // Set by the "from the foot" rows; Stage then plays down again with takeFoot set.
    bool footTaken = false;
    bool drawn = true;    // Ann has drawn before the lines
    // 0 keeps the round's minimum; rows with short first books use 120.
    int32_t minimum = 0;  // the first meld's minimum instead of the round's
};

void PrintTo(const MeldRow& row, std::ostream* os)
{
    *os << row.what;
}

class MeldLines : public Moves, public ::testing::WithParamInterface<MeldRow>
{
protected:
    // Ann has drawn and holds the named cards besides her others (or, for the hands that run
    // out, only those).
    void Stage(const MeldRow& row)
    {
        Deal();
        if (row.drawn)
            AnnDraws();
        // For any hand but Drawn she plays everything down first, so afterwards she holds only the
        // named cards.
        if (row.hand != Hand::Drawn)
            AnnPlaysDown(0, false);
        // PlayDown is called again with takeFoot set, keeping as many cards as she holds.
        if (row.footTaken)
            AnnPlaysDown(int(AnnSeat()->Cards.size()), true);
        if (row.minimum > 0)
            game->PtP = row.minimum;
        if (row.melded) {
            // Seven tens in slot 7, marked as earlier play with CardStart 0, satisfy the first
            // meld for every later line.
            BookCanvas* tens = game->Books(kAnn * 12 + 7);
            for (int k = 0; k < 7; ++k)
                tens->add(FromStock(8));
            tens->CardStart = 0;
            tens->Update();
        }
        // Named from her own cards first, then from the stock.
        QVector<int32_t> own = AnnSeat()->Cards;
        // Names n cards of the rank: a single card takes the bare prefix and more get an index, so
        // give("J", 9, 3) names J0, J1 and J2, and give("X", 2, 1) names X.
        auto give = [&](const QString& prefix, int rank, int n) {
            for (int k = 0; k < n; ++k) {
                const auto held = std::find_if(own.begin(), own.end(), [rank](int32_t c) { return RankIndex(c) == rank; });
                int32_t c = 0;
                // A held card of the rank is used before one is taken from the stock and added to
                // her seat.
                if (held != own.end()) {
                    c = *held;
                    own.erase(held);
                } else {
                    c = FromStock(rank);
                    AnnSeat()->Add(c);
                }
                cards.insert(n == 1 ? prefix : prefix + QString::number(k), c);
            }
        };
        switch (row.hand) {
        case Hand::OnlyAFour:
            give(QStringLiteral("X"), 2, 1);
            return;
        case Hand::FoursAndFives:
            give(QStringLiteral("F"), 2, 7);
            give(QStringLiteral("X"), 2, 1);
            give(QStringLiteral("V"), 3, 6);
            give(QStringLiteral("W"), 13, 1);
            return;
        case Hand::EightsAndQueens:
            give(QStringLiteral("E"), 6, 5);
            give(QStringLiteral("W"), 13, 2);
            give(QStringLiteral("Q"), 10, 7);
            return;
        case Hand::TwoSevens:
            // The pick-up row needs the Draw 3 rule and a pile of three cards under a seven named
            // T.
            Options.SetCell(DiscardsRule, 0, QStringLiteral("1"));   // "Draw 3"
            for (int k = 0; k < 3; ++k)
                Discards.append(FromStock(3 + k));
            cards.insert(QStringLiteral("T"), FromStock(5));
            Discards.append(cards.value(QStringLiteral("T")));
            give(QStringLiteral("S"), 5, 2);
            return;
        default:
            break;
        }
        // The jack hands stop after the jacks, after one four or after three queens; Drawn goes on
        // to eights, twos and a four.
        give(QStringLiteral("J"), 9, 3);
        if (row.hand == Hand::OnlyJacks)
            return;
        if (row.hand == Hand::OnlyJacksAndAFour) {
            give(QStringLiteral("X"), 2, 1);
            return;
        }
        give(QStringLiteral("Q"), 10, 3);
        if (row.hand == Hand::OnlyJacksAndQueens)
            return;
        give(QStringLiteral("E"), 6, 5);
        give(QStringLiteral("W"), 13, 4);
        give(QStringLiteral("X"), 2, 1);
    }
    QString Line(const QString& written) const
    {
        QStringList fields = written.split(u'|');
        // A named card followed by "Out" stays followed by it.
        for (QString& f : fields) {
            // A trailing "Out" is cut off for the lookup and kept after the number, so "XOut"
            // becomes X's value followed by "Out".
            const QString name = f.endsWith(GameLine::PileOut()) ? f.chopped(GameLine::PileOut().size()) : f;
            if (cards.contains(name))
                f = N(cards.value(name)) + f.mid(name.size());
        }
        return fields.join(u'|');
    }

    // Card names set by Stage, mapped to the card values that Line writes.
    QMap<QString, int32_t> cards;
};

TEST_P(MeldLines, AreTakenOrDropThePlayerWithTheTableAsItWas)
{
    const MeldRow row = GetParam();
    Stage(row);
    for (const QString& l : row.taken)
        Ann().Send(Line(l));
    ASSERT_TRUE(Sync()) << Chat().toStdString() << Ann().lines.join(u'\n').toStdString();
    EXPECT_FALSE(Ann().closed);
    const QStringList before = TableState(*game);
    const QString line = Line(QString::fromLatin1(row.line));
    // A meld that empties the hand after the draw hands the foot over, if it is still down.
    const bool book = line.startsWith(GameLine::Head::Book);
    // A book line has four fields before its cards: the empty one before the first bar, the head,
    // the owner and the slot. "|Book|Ann|8|J0|J1|J2" splits into seven fields, three of them
    // cards; if that count equals her hand, the foot is still down and she has drawn, the foot is
    // expected to be handed over.
    const bool handsOverFoot = book && line.split(u'|').size() - 4 == AnnSeat()->Cards.size() && AnnSeat()->Enabled
                               && !AnnSeat()->NoDraw;
    atRefusal.reset();
    Ann().Send(line);

    const QString ending = QString::fromLatin1(row.ending);
    if (ending.isEmpty()) {
        // The line is played: a meld is relayed, a discard passes the turn, going out ends the
        // round and a pick-up shows the pile taken.
        auto bobSees = [&](const QString& head, const QString& part) {
            return WaitUntil([&] {
                return std::any_of(Bob().lines.begin(), Bob().lines.end(),
                                   [&](const QString& l) { return l.startsWith(head) && l.contains(part); });
            });
        };
        // Each kind of played line has its own sign at Bob's end.
        if (book) {
            ASSERT_TRUE(Bob().WaitFor(line));
            if (handsOverFoot) {
                ASSERT_TRUE(Bob().WaitFor(GameLine::NoFo(QStringLiteral("Ann"))));
            }
        } else if (line.startsWith(GameLine::Head::Deal)) {
            // A pick-up shows at Bob's end as a DisC line containing "Play".
            ASSERT_TRUE(bobSees(GameLine::Head::DisC, QStringLiteral("Play")));
        } else if (line.endsWith(GameLine::PileOut())) {
            ASSERT_TRUE(bobSees(GameLine::Head::DisC + GameLine::PileOut(), QString())) << Chat().toStdString();
            EXPECT_FALSE(RoundOn);
            EXPECT_TRUE(Chat().contains(QStringLiteral("*Ann went out!")));
        } else {
            ASSERT_TRUE(Bob().WaitFor(GameLine::Turn(QStringLiteral("Bob"))));
        }
        EXPECT_FALSE(Ann().closed);
        EXPECT_FALSE(Chat().contains(QStringLiteral("*Game Error")));
        EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
        return;
    }
    ASSERT_TRUE(Ann().WaitClosed());
    ASSERT_TRUE(atRefusal.has_value());
    EXPECT_EQ(*atRefusal, before);
    EXPECT_EQ(Chat().count(QStringLiteral("*Game Error:")), 1);
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Game Error: Ann") + ending)) << Chat().toStdString();
    // Bob hears nothing of the refused line: only Ann's leaving and what follows it.
    ASSERT_TRUE(WaitUntil([&] { return Bob().lines.contains(GameLine::RemP(QStringLiteral("Ann"))); }));
    const QStringList bobSaw = Bob().lines;
    EXPECT_EQ(bobSaw.first(), GameLine::RemP(QStringLiteral("Ann")));
    for (const QString& l : bobSaw) {
        for (const QString& head : {GameLine::Head::Book, GameLine::Head::NoBo, GameLine::Head::NoFo, GameLine::Head::Deal})
            EXPECT_FALSE(l.startsWith(head)) << l.toStdString();
    }
    // Leaving on turn took back the melds of the turn: only the earlier ones stay.
    for (int slot = 0; slot < 12; ++slot) {
        // Only the seven tens staged in slot 7 stay after a drop.
        const int expected = (row.melded && slot == 7) ? 7 : 0;
        EXPECT_EQ(game->Books(kAnn * 12 + slot)->Cards.size(), expected) << slot;
    }
    // The foot stays down after the drop unless it had been taken up before the lines.
    EXPECT_EQ(AnnSeat()->Enabled, !row.footTaken);
    EXPECT_EQ(LedgerOff(), QString());
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

// The chat ending for a meld the host refuses as one that does not play.
const char* const kNoPlay = " tried to meld a card that doesn't play!";

// Lines here name cards as Stage named them; Line turns the names into numbers before they are
// sent.
INSTANTIATE_TEST_SUITE_P(
    Table, MeldLines,
    ::testing::Values(
        MeldRow{"one card starting a book", true, Hand::Drawn, {}, "|Book|Ann|5|E0", kNoPlay},
        MeldRow{"one natural and two wild cards", true, Hand::Drawn, {}, "|Book|Ann|5|E0|W0|W1", kNoPlay},
        MeldRow{"one natural and three wild cards", true, Hand::Drawn, {}, "|Book|Ann|5|E0|W0|W1|W2", kNoPlay},
        MeldRow{"five naturals and four wild cards", true, Hand::Drawn, {}, "|Book|Ann|5|E0|E1|E2|E3|E4|W0|W1|W2|W3", kNoPlay},
        MeldRow{"a fourth wild card on a book", true, Hand::Drawn, {"|Book|Ann|5|E0|E1|E2|E3|W0|W1|W2"}, "|Book|Ann|5|E4|W3", kNoPlay},
        MeldRow{"a wild card on a complete book", true, Hand::Drawn, {}, "|Book|Ann|7|W0", kNoPlay},
        MeldRow{"naturals of two ranks", true, Hand::Drawn, {}, "|Book|Ann|5|E0|E1|J0", kNoPlay},
        MeldRow{"a natural on the wrong book", true, Hand::Drawn, {}, "|Book|Ann|6|E0|E1|E2", kNoPlay},
        MeldRow{"naturals and wild cards that play", true, Hand::Drawn, {"|Book|Ann|5|E0|E1|W0"}, "|DisC|X", ""},
        MeldRow{"a short first meld, then a discard", false, Hand::Drawn, {"|Book|Ann|8|J0|J1|J2"}, "|DisC|X", kNoPlay},
        MeldRow{"a short first meld taken back, then a discard", false, Hand::Drawn,
                {"|Book|Ann|8|J0|J1|J2", "|NoBo|Ann|8"}, "|DisC|X", ""},
        MeldRow{"a first meld over two books, then a discard", false, Hand::Drawn,
                {"|Book|Ann|8|J0|J1|J2", "|Book|Ann|9|Q0|Q1|Q2"}, "|DisC|X", ""},
        MeldRow{"a short first meld emptying the hand", false, Hand::OnlyJacks, {}, "|Book|Ann|8|J0|J1|J2", kNoPlay},
        MeldRow{"a first meld emptying the hand", false, Hand::OnlyJacksAndQueens, {"|Book|Ann|8|J0|J1|J2"},
                "|Book|Ann|9|Q0|Q1|Q2", ""},
        // From the foot the minimum binds a discard, but not the meld of the last card.
        MeldRow{"from the foot, a short first meld, then a discard", false, Hand::Drawn, {"|Book|Ann|8|J0|J1|J2"},
                "|DisC|X", kNoPlay, true},
        MeldRow{"from the foot, short first books, the last card melded and out", false, Hand::FoursAndFives,
                {"|Book|Ann|1|F0|F1|F2|F3|F4|F5|F6", "|Book|Ann|2|V0|V1|V2|V3|V4|V5|W", "|Book|Ann|1|X"}, "|DisC|Out", "",
                true, true, 120},
        MeldRow{"from the foot, short first books, the last card discarded to go out", false, Hand::FoursAndFives,
                {"|Book|Ann|1|F0|F1|F2|F3|F4|F5|F6", "|Book|Ann|2|V0|V1|V2|V3|V4|V5|W"}, "|DisC|XOut", kNoPlay, true,
                true, 120},
        MeldRow{"from the foot, a first meld, the last card melded and out", false, Hand::FoursAndFives,
                {"|Book|Ann|1|F0|F1|F2|F3|F4|F5|F6", "|Book|Ann|2|V0|V1|V2|V3|V4|V5|W", "|Book|Ann|1|X"}, "|DisC|Out", "",
                true},
        // With the books, the last card of the foot leaves only to go out: a plain discard would
        // leave the seat with no cards and the round going on.
        MeldRow{"from the foot with the books, the last card discarded to go out", true, Hand::FoursAndFives,
                {"|Book|Ann|1|F0|F1|F2|F3|F4|F5|F6", "|Book|Ann|2|V0|V1|V2|V3|V4|V5|W"}, "|DisC|XOut", "", true},
        MeldRow{"from the foot with the books, the last card discarded without going out", true, Hand::FoursAndFives,
                {"|Book|Ann|1|F0|F1|F2|F3|F4|F5|F6", "|Book|Ann|2|V0|V1|V2|V3|V4|V5|W"}, "|DisC|X",
                " sent an invalid discard!", true},
        // From the foot, with a red book and no black one, the hand goes down to one card or
        // none only with the books to go out, or before the draw, or by a pick-up.
        MeldRow{"from the foot without the books, down to one card", true, Hand::OnlyJacksAndAFour, {},
                "|Book|Ann|8|J0|J1|J2", kNoPlay, true},
        MeldRow{"from the foot without the books, down to none", true, Hand::OnlyJacks, {}, "|Book|Ann|8|J0|J1|J2",
                kNoPlay, true},
        MeldRow{"from the foot without the books, the last card discarded", true, Hand::OnlyAFour, {}, "|DisC|X",
                " sent an invalid discard!", true},
        MeldRow{"from the foot without the books, down to one card before the draw", true, Hand::OnlyJacksAndAFour, {},
                "|Book|Ann|8|J0|J1|J2", "", true, false},
        MeldRow{"from the foot without the books, a pick-up down to none", true, Hand::TwoSevens, {},
                "|Deal|Discards|Ann|4|S0|S1|T", "", true, false},
        MeldRow{"from the foot, down to a last card that completes six naturals", false, Hand::EightsAndQueens,
                {"|Book|Ann|5|E0|E1|E2|E3|E4|W0|W1"}, "|Book|Ann|9|Q0|Q1|Q2|Q3|Q4|Q5", "", true},
        MeldRow{"from the foot with the books, down to none", true, Hand::EightsAndQueens,
                {"|Book|Ann|5|E0|E1|E2|E3|E4|W0|W1"}, "|Book|Ann|9|Q0|Q1|Q2|Q3|Q4|Q5|Q6", "", true}),
    [](const ::testing::TestParamInfo<MeldRow>& info) {
        // The same name cleanup as in the ForgedLines table.
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

} // namespace
