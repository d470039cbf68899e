/*
 * Applies the book rules with no widgets: slot acceptance, seat to row, requirements and counts.
 */
#include "melding/BookRules.h"

#include "shell/znkGlobals.h"
#include "widgets/BookRecord.h"

bool BookRules::Takes(int slot, int32_t card, int32_t wildInBook, int wildChoice)
{
    if (!znkGlobals::IsCard(card) || slot < 0 || slot >= Slots)
        return false;
    // r up to 11 is a natural card fitting only its own slot, and slot 0 only without a wild book.
    // A higher r fills slot 0 of a wild book or any book under MaxWild.
    const int r = znkGlobals::RankIndex(card) - 1;
    if (r <= 11)
        return slot == r && (slot != 0 || wildChoice == 0);
    if (slot == 0 && wildChoice > 0)
        return true;
    return wildInBook < MaxWild;
}

int BookRules::Row(int seat, bool partners)
{
    return (partners && (seat == 1 || seat == 3)) ? seat - 1 : seat;
}

bool BookRules::Meets(int32_t choice, int32_t n)
{
    // Choice 2 and n 2 give false, while n 3 gives true.
    return double(choice) < double(n);
}

BookRules::Tally BookRules::Count(const QVector<const BookRecord*>& row)
{
    Tally t;
    for (const BookRecord* book : row) {
        if (!book)
            continue;
        switch (book->Booked) {
        case BookRecord::Black: ++t.black; break;
        case BookRecord::Red: ++t.red; break;
        case BookRecord::WildBook: ++t.wild; break;
        default: break;
        }
    }
    return t;
}
