#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

#include "melding/MeldCheck.h"

// The host's checks of a joined player's meld, pile pick-up and discard against the host's
// copy of that seat and its side's books, made whole before anything moves, so a refused line
// leaves every table as it was.
class MoveCheck
{
public:
    // What the host knows of the seat on turn.
    struct Seat
    {
        const QVector<int32_t>& cards;   // the host's copy of its hand
        bool noDraw = false;             // it has neither drawn nor taken the pile this turn
        bool footDown = false;           // its foot is still to be taken up
    };

    // What the host knows of the side of the seat on turn: the books of its row, and the
    // round's initial-meld minimum. The meld rules (MeldCheck) judge every meld against them.
    struct Side
    {
        const QVector<MeldCheck::Book>& row;
        int32_t minimum = 0;
    };

    // The rules a pick-up is judged by besides the meld rules.
    struct Rules
    {
        int threes = 0;     // Threes choice
        int discards = 0;   // Discards choice
    };

    // A pile pick-up, rest being the line's data after "Discards|": owner, slot, the cards
    // from the hand and the pile's top last. Its meld must play on the book of that slot and,
    // before the side's first meld, reach the minimum with the side's books.
    static bool PickUp(const QString& rest, const QString& sender, const QVector<int32_t>& pile,
                       const Seat& seat, const Side& side, const Rules& rules);

    enum class Meld {
        Plays,
        NotHeld,       // a card the seat does not hold
        DoesNotPlay    // the meld rules refuse it on that book, or it would empty the hand
                       // before the side's first meld reaches the minimum
    };
    // A "|Book|" line's cards onto slot 0..11 of the sender's row, judged whole.
    static Meld Melding(int slot, const QVector<int32_t>& cards, const Seat& seat, const Side& side);

    enum class Verdict {
        BeforeDraw,   // nothing drawn yet this turn
        Invalid,      // no card of the seat named, without going out
        TooEarly,     // going out with cards left or the foot still down
        Discard,      // discard the card at `index`, the turn passes
        DiscardOut,   // discard the card at `index`, the last one, and go out
        Out,          // go out without a discard
        ShortMeld     // a discard or going out while the side's first meld is short
    };
    struct Discard
    {
        Verdict verdict = Verdict::Invalid;
        int index = -1;   // in the seat's cards
    };
    // A "|DisC|" line's data: a card, a card followed by "Out", or "Out". The turn ends with
    // it, so books laid towards a first meld must have reached the minimum or been taken back.
    static Discard Discarding(const QString& data, const Seat& seat, const Side& side);

    // The card a field names when it is written exactly as a card value (1..54, decimal, no
    // sign or leading zero); 0 otherwise.
    static int32_t ExactCard(const QString& field);

private:
    // The discard against the seat alone.
    static Discard SeatDiscard(const QString& data, const Seat& seat);
};
