/*
 * Keeps one book's cards with running counts of naturals, wilds and points, which add and remove
 * update card by card. CardStart marks where the uncommitted cards begin, so Undo can take them
 * back by repeated remove, last first, and then reset the mark. Clear resets everything at once,
 * and Completion, FillColour and Label derive the state, colour and slot text without changing the
 * book.
 */
#include "widgets/BookRecord.h"

#include "shell/znkGlobals.h"

bool BookRecord::add(int32_t value)
{
    if (!znkGlobals::IsCard(value)) {
        znkGlobals::ErrorProcessing(QStringLiteral("Book.Add"));
        return false;
    }
    // A RankIndex above 12 counts the card as wild, else as natural; remove uses the same split,
    // so the counts stay matched.
    if (znkGlobals::RankIndex(value) > 12)
        ++Wild;
    else
        ++Count;
    Points += znkGlobals::CardPoints(value);
    Cards.append(value);
    // Records the 1-based position of the first card since the last commit: with 5 committed
    // cards, the next add makes CardStart 6.
    if (CardStart == 0)
        CardStart = Cards.size();
    return true;
}

bool BookRecord::remove(int32_t index)
{
    if (index < 0 || index >= Cards.size())
        return false;
    const int32_t v = Cards[index];
    if (znkGlobals::RankIndex(v) > 12)
        --Wild;
    else
        --Count;
    Points -= znkGlobals::CardPoints(v);
    Cards.removeAt(index);
    return true;
}

void BookRecord::Undo()
{
    if (CardStart <= 0)
        return;
    // Removes from the end until CardStart - 1 cards remain: with CardStart 6 and 7 cards, indices
    // 6 and 5 go and the loop stops at 5 cards.
    while (Cards.size() - 1 >= CardStart - 1) {
        if (!remove(Cards.size() - 1)) {
            znkGlobals::ErrorProcessing(QStringLiteral("Book.Undo"));
            break;
        }
    }
    CardStart = 0;
}

void BookRecord::Clear()
{
    Cards.clear();
    CardStart = 0;
    Count = 0;
    Wild = 0;
    Points = 0;
    Booked = Open;
}

int32_t BookRecord::Completion() const
{
    if (Cards.size() < Complete)
        return Open;
    // A full book with any wild takes the wild-book state on that slot and Black elsewhere; only
    // an all-natural full book is Red.
    if (Wild >= 1)
        return IsWildBook ? WildBook : Black;
    return Red;
}

QRgb BookRecord::FillColour(int32_t booked)
{
    switch (booked) {
    case Black: return qRgb(0x00, 0x00, 0x00);
    case Red: return qRgb(0xFF, 0x00, 0x00);
    case WildBook: return qRgb(0x00, 0xAA, 0x00);
    default: return 0;
    }
}

QString BookRecord::Label(int slot, bool wildBook, bool enabled, bool empty)
{
    if (empty && !enabled)
        return QStringLiteral("X");
    // Slots count from rank 3: slot 8 is 11, shown as J, and slot 11 is 14, shown as A.
    const int n = slot + 3;
    switch (n) {
    case 3: return wildBook ? QStringLiteral("Wild") : QStringLiteral("3");
    case 11: return QStringLiteral("J");
    case 12: return QStringLiteral("Q");
    case 13: return QStringLiteral("K");
    case 14: return QStringLiteral("A");
    default: return QString::number(n);
    }
}

int BookRecord::TakeBackSeat(int row, int turnIdx, bool partners)
{
    // With partners the books of seats 1 and 3 lie in the rows of 0 and 2; their cards go home.
    if (partners && turnIdx != row && (turnIdx == 1 || turnIdx == 3) && row + 1 <= 3)
        return row + 1;
    return row;
}
