/*
 * Turns book records into plain Book values and judges a Move against them. Row builds each slot
 * from Empty, then copies counts from its record when one exists. MoveOf reduces a card list to a
 * rank plus natural and wild counts. Refusal tests the rules in a fixed order and returns the
 * first failing text. LookAhead counts black and red complete books after a move, letting one
 * leftover card complete at most one more book.
 */
#include "melding/MeldCheck.h"

#include "shell/znkGlobals.h"
#include "widgets/BookRecord.h"

namespace {

const QString kNoMatch = QStringLiteral("[ Selected card(s) do not match Book ]");

} // namespace

MeldCheck::Book MeldCheck::Empty(int slot, int threesChoice, int wildChoice)
{
    Book book;
    // Slot 0 is a wild book only with a positive wildChoice; it is open then or when threesChoice
    // is 0, and every other slot is open.
    book.wildBook = slot == 0 && wildChoice > 0;
    book.open = slot != 0 || wildChoice > 0 || threesChoice == 0;
    return book;
}

QVector<MeldCheck::Book> MeldCheck::Row(const QVector<const BookRecord*>& records, int threesChoice, int wildChoice)
{
    QVector<Book> row;
    for (int slot = 0; slot < records.size(); ++slot) {
        Book book = Empty(slot, threesChoice, wildChoice);
        if (const BookRecord* r = records[slot]) {
            book.naturals = r->Count;
            book.wild = r->Wild;
            book.booked = r->Booked;
            book.points = r->Points;
            // The commit mark is the first card of this turn: any card before it is older.
            book.committed = !r->Cards.isEmpty() && r->CardStart != 1;
        }
        row.append(book);
    }
    return row;
}

std::optional<MeldCheck::Move> MeldCheck::MoveOf(int slot, const QVector<int32_t>& cards)
{
    Move m{slot, 0, 0, 0};
    for (const int32_t card : cards) {
        if (!znkGlobals::IsCard(card))
            return std::nullopt;
        if (znkGlobals::IsWild(card)) {
            ++m.wild;
            continue;
        }
        const int32_t rank = znkGlobals::RankIndex(card);
        // A wild card never sets the rank, so an all-wild meld keeps rank 0; a natural of a second
        // rank gives no move.
        if (m.rank != 0 && m.rank != rank)
            return std::nullopt;
        m.rank = rank;
        ++m.naturals;
    }
    return m;
}

QString MeldCheck::Refusal(const Move& m, const Book& book)
{
    // Rank r plays only onto slot r - 1, so rank 5 goes only to slot 4; a wild book takes only
    // all-wild moves (rank 0).
    if (!book.open || (m.rank >= 1 && m.slot != m.rank - 1) || (book.wildBook && m.rank != 0))
        return kNoMatch;
    const int32_t c = book.Cards();
    if (c == 0 && m.naturals + m.wild < 3)
        return QStringLiteral("[ 3 cards are required to start a Book ]");
    if (book.wildBook)
        return {};
    // Naturals must outnumber wild cards after the meld: 3 naturals with 3 wild is refused, 4 with
    // 3 plays.
    if (book.naturals + m.naturals <= book.wild + m.wild)
        return QStringLiteral("[ Too many wild cards ]");
    if (book.wild + m.wild > BookRules::MaxWild)
        return QStringLiteral("[ Only 3 wild cards allowed per Book ]");
    // A book already at Complete takes no wild card; below it, the wild cards added may not carry
    // the count past Complete.
    if ((c >= BookRecord::Complete && m.wild > 0) || (c < BookRecord::Complete && c + m.wild > BookRecord::Complete))
        return QStringLiteral("[ Wild cards not allowed once Booked ]");
    return {};
}

QString MeldCheck::Refusal(int slot, const QVector<int32_t>& cards, const Book& book)
{
    const std::optional<Move> m = MoveOf(slot, cards);
    return m ? Refusal(*m, book) : kNoMatch;
}

bool MeldCheck::FirstMeldMade(const QVector<Book>& row)
{
    for (const Book& b : row) {
        if (b.committed)
            return true;
    }
    return false;
}

int32_t MeldCheck::Points(const QVector<Book>& row)
{
    int32_t points = 0;
    for (const Book& b : row)
        points += b.points;
    return points;
}

BookRules::Tally MeldCheck::LookAhead(const QVector<Book>& row, const Move& m, int32_t lastRank)
{
    BookRules::Tally t;
    // A lastRank of 0 or less means no leftover card, so the one completion it allows starts as
    // spent.
    bool lastUsed = lastRank <= 0;
    for (int slot = 0; slot < row.size(); ++slot) {
        const Book& b = row[slot];
        if (b.booked == BookRecord::Black) {
            ++t.black;
            continue;
        }
        if (b.booked == BookRecord::Red) {
            ++t.red;
            continue;
        }
        if (b.wildBook)
            continue;
        int32_t n = b.naturals;
        int32_t w = b.wild;
        if (slot == m.slot) {
            n += m.naturals;
            w += m.wild;
        }
        // The book the move lands on counts black if it reaches Complete holding any wild card,
        // red with none.
        if (slot == m.slot && n + w >= BookRecord::Complete) {
            ++(w > 0 ? t.black : t.red);
        } else if (!lastUsed && n + w == BookRecord::Complete - 1) {
            if (lastRank >= 13) {
                // A wild leftover counts black where one more wild card stays below the naturals
                // and below 4: with 4 naturals and 2 wild, w + 1 is 3, so it counts.
                if (w + 1 < n && w + 1 < 4) {
                    ++t.black;
                    lastUsed = true;
                }
            } else if (lastRank - 1 == slot) {
                ++(w == 0 ? t.red : t.black);
                lastUsed = true;
            }
        }
    }
    return t;
}

bool MeldCheck::GoesOut(const BookRules::Tally& books, int32_t blackChoice, int32_t redChoice)
{
    // Both the black and the red requirement must be met.
    return BookRules::Meets(blackChoice, books.black) && BookRules::Meets(redChoice, books.red);
}
