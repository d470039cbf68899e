#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

#include "melding/BookRules.h"

class BookRecord;

// The meld rules, the one definition every judge of a meld uses: the local player's click,
// the host's check of a remote player's meld or pile pick-up, and the robot's plans. Whether
// a meld matches its book and keeps its wild cards in bounds, whether a side's first meld of
// the round reaches the minimum, and which complete books the side would hold after a meld
// (for playing down to the last card).
class MeldCheck
{
public:
    // The meld: N naturals of rank R (0: wild cards only), W wild cards, onto slot.
    struct Move
    {
        int slot = 0;
        int32_t naturals = 0;
        int32_t rank = 0;
        int32_t wild = 0;
    };
    // A book of a side's row as it stands before the meld.
    struct Book
    {
        int32_t naturals = 0;
        int32_t wild = 0;
        int32_t booked = 0;
        bool wildBook = false;
        // The slot takes melds at all: slot 0 only as the wild book or the threes book.
        bool open = true;
        int32_t points = 0;
        // It holds a card laid in an earlier turn (or committed by a pick-up or a foot).
        bool committed = false;
        int32_t Cards() const { return naturals + wild; }
    };

    // An empty book at that slot under the Threes and WildBook choices (0: "Play", none).
    static Book Empty(int slot, int threesChoice, int wildChoice);
    // A row of the book table as these rules read it.
    static QVector<Book> Row(const QVector<const BookRecord*>& records, int threesChoice, int wildChoice);

    // The move a meld's cards make onto slot; none when a value is no card or the naturals are
    // of two ranks, which never match a book.
    static std::optional<Move> MoveOf(int slot, const QVector<int32_t>& cards);

    // The refusal text of the first rule the move breaks on that book; "" when it plays.
    static QString Refusal(const Move& m, const Book& book);
    // The same for a meld given by its cards, as a line names them: anything that is not a
    // card, or naturals of two ranks, do not match.
    static QString Refusal(int slot, const QVector<int32_t>& cards, const Book& book);

    // The first meld of a side in a round. It is made once its row holds a card laid in an
    // earlier turn; until then its books must reach the round's minimum before the hand is
    // emptied or the pile taken, and books worth less must be taken back before the turn ends.
    static bool FirstMeldMade(const QVector<Book>& row);
    static int32_t Points(const QVector<Book>& row);
    static bool Reaches(int32_t points, int32_t minimum) { return points >= minimum; }
    static bool FallsShort(int32_t points, int32_t minimum) { return points > 0 && points < minimum; }
    // Whether the minimum binds a move of a side that has not made its first meld: a discard,
    // which ends the turn, and a meld that empties the hand while the foot is still down, which
    // hands the foot over. Melding the last card from the foot goes out without it.
    static bool MinimumBinds(bool discard, int32_t left, bool footDown) { return discard || (left == 0 && footDown); }

    // Complete books of the row after the meld; a last card left in the hand (lastRank > 0)
    // counts for the first book it would complete.
    static BookRules::Tally LookAhead(const QVector<Book>& row, const Move& m, int32_t lastRank);
    // The complete black and red books the row holds now.
    static BookRules::Tally Complete(const QVector<Book>& row) { return LookAhead(row, Move{-1, 0, 0, 0}, 0); }
    // Whether those books let the side go out, the requirements given as their choices (c asks
    // for c + 1 books).
    static bool GoesOut(const BookRules::Tally& books, int32_t blackChoice, int32_t redChoice);

    // Playing down to the last card or none with the foot taken up: the next card must go out,
    // so the side must then hold the books to go out (booksAfter, by the look-ahead), unless
    // more cards follow the meld, as before the draw or when it completes a pick-up.
    static bool MayPlayDown(int32_t left, bool footDown, bool booksAfter, bool cardsFollow)
    {
        return left >= 2 || footDown || booksAfter || cardsFollow;
    }
    // A discard that empties the hand with the foot taken up can only go out: as a plain
    // discard it would leave the seat with no cards and the round going on. With the foot
    // still down the same discard hands the foot over.
    static bool DiscardGoesOut(int32_t held, bool footDown) { return held == 1 && !footDown; }
    // So it needs the books.
    static bool MayDiscard(int32_t held, bool footDown, bool booksNow)
    {
        return !DiscardGoesOut(held, footDown) || booksNow;
    }
};
