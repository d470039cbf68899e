#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

#include "melding/MeldCheck.h"
#include "protocol/MoveVerdict.h"

class SeatRecord;

// The host's checks of a joined player's meld, pile pick-up and discard against the host's
// copy of that seat and its side's books, made whole before anything moves, so a refused line
// leaves every table as it was.
class MoveCheck : public MoveVerdict
{
public:
    // What the host knows of the seat on turn.
    struct Seat
    {
        const QVector<int32_t>& cards;   // the host's copy of its hand
        bool noDraw = false;             // it has neither drawn nor taken the pile this turn
        bool footDown = false;           // its foot is still to be taken up
    };

    // What the host knows of the side of the seat on turn: the books of its row, the round's
    // initial-meld minimum and the books it needs to go out (the BlackBooks and RedBooks
    // choices). The meld rules (MeldCheck) judge every meld against them.
    struct Side
    {
        const QVector<MeldCheck::Book>& row;
        int32_t minimum = 0;
        int32_t blackChoice = 0;
        int32_t redChoice = 0;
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

    // A "|Book|" line's cards onto slot 0..11 of the sender's row, judged whole, with the
    // hand it leaves: played down from the foot, the side must then hold the books to go out.
    static Meld Melding(int slot, const QVector<int32_t>& cards, const Seat& seat, const Side& side);

    // A "|DisC|" line's data: a card, a card followed by "Out", or "Out". A discard ends the
    // turn, so books laid towards a first meld must have reached the minimum or been taken
    // back, and the last card of the foot goes only out. "Out" alone follows the meld of the
    // last card from the foot, which the minimum does not bind.
    static Discard Discarding(const QString& data, const Seat& seat, const Side& side);

    // The card a field names when it is written exactly as a card value (1..54, decimal, no
    // sign or leading zero); 0 otherwise.
    static int32_t ExactCard(const QString& field);

    // The host's judgements of the seat on turn, read from its record and its side's books
    // (minimum: the round's initial-meld minimum) under the rules in force.
    static bool JudgePickUp(const SeatRecord& record, const QVector<MeldCheck::Book>& books, int32_t minimum,
                            const QString& rest, const QString& sender);
    static Meld JudgeMeld(const SeatRecord& record, const QVector<MeldCheck::Book>& books, int32_t minimum,
                          int slot, const QVector<int32_t>& cards);
    static Discard JudgeDiscard(const SeatRecord& record, const QVector<MeldCheck::Book>& books, int32_t minimum,
                                const QString& data);
    // Cards a pick-up takes besides the top, from a pile of `below` cards.
    static int PickUpExtra(int below);

private:
    // The discard against the seat alone.
    static Discard SeatDiscard(const QString& data, const Seat& seat);
};
