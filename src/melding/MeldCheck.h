#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

#include "melding/BookRules.h"

// The book rules of the local player's own meld, checked before anything moves: whether the
// selection matches the book and keeps its wild cards in bounds, and which complete books the
// side would hold after it (for playing down to the last card).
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
    // A book of the own row as it stands before the meld.
    struct Book
    {
        int32_t naturals = 0;
        int32_t wild = 0;
        int32_t booked = 0;
        bool wildBook = false;
        int32_t Cards() const { return naturals + wild; }
    };

    // The refusal text of the first rule the move breaks on that book; "" when it plays.
    static QString Refusal(const Move& m, const Book& book);

    // Complete books of the row after the meld; a last card left in the hand (lastRank > 0)
    // counts for the first book it would complete.
    static BookRules::Tally LookAhead(const QVector<Book>& row, const Move& m, int32_t lastRank);
};
