#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

// The host's checks of a joined player's pile pick-up and discard against the host's copy of
// that seat, made whole before anything moves, so a refused line leaves every table as it was.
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

    // The rules a pick-up is judged by.
    struct Rules
    {
        int threes = 0;     // Threes choice
        int discards = 0;   // Discards choice
        int wildBook = 0;   // WildBook choice
    };

    // A pile pick-up, rest being the line's data after "Discards|": owner, slot, the cards
    // from the hand and the pile's top last. bookWild: wild cards already on the book of that
    // slot in the sender's row.
    static bool PickUp(const QString& rest, const QString& sender, const QVector<int32_t>& pile,
                       const Seat& seat, const Rules& rules, int bookWild);

    enum class Verdict {
        BeforeDraw,   // nothing drawn yet this turn
        Invalid,      // no card of the seat named, without going out
        TooEarly,     // going out with cards left or the foot still down
        Discard,      // discard the card at `index`, the turn passes
        DiscardOut,   // discard the card at `index`, the last one, and go out
        Out           // go out without a discard
    };
    struct Discard
    {
        Verdict verdict = Verdict::Invalid;
        int index = -1;   // in the seat's cards
    };
    // A "|DisC|" line's data: a card, a card followed by "Out", or "Out".
    static Discard Discarding(const QString& data, const Seat& seat);

    // The card a field names when it is written exactly as a card value (1..54, decimal, no
    // sign or leading zero); 0 otherwise.
    static int32_t ExactCard(const QString& field);
};
