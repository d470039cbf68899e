#pragma once

#include <QVector>
#include <cstdint>

class BookRecord;

// The rules of the book table as data: which slot takes which card, where a seat's books lie,
// and whether a row's complete books let its side go out. No widget is involved, so every
// copy, the host's checks and the robots judge alike.
class BookRules
{
public:
    static constexpr int Slots = 12;
    // A book takes at most this many wild cards, except the wild book.
    static constexpr int MaxWild = 3;

    // Whether a card may go into a book holding wildInBook wild cards at that slot.
    // wildChoice is the WildBook rule (0: no wild book, so slot 0 is the threes book).
    static bool Takes(int slot, int32_t card, int32_t wildInBook, int wildChoice);

    // The book row of a seat: partnerships keep their books in the row of seat 0 or 2.
    static int Row(int seat, bool partners);

    // Whether n complete books meet a requirement stored as its choice (c asks for c + 1).
    static bool Meets(int32_t choice, int32_t n);

    struct Tally
    {
        int32_t black = 0;
        int32_t red = 0;
        int32_t wild = 0;
    };
    // The complete books among a row's books (by their Booked state).
    static Tally Count(const QVector<const BookRecord*>& row);
};
