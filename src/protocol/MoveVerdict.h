#pragma once

// What the host's judgement makes of a joined player's move; the connection answers it (the
// judgement itself is MoveCheck's).
class MoveVerdict
{
public:
    enum class Meld {
        Plays,
        NotHeld,       // a card the seat does not hold
        DoesNotPlay    // the meld rules refuse it on that book, it would empty the hand
                       // before the side's first meld reaches the minimum, or it plays the
                       // hand down from the foot without the books to go out
    };

    enum class Verdict {
        BeforeDraw,   // nothing drawn yet this turn
        Invalid,      // no card of the seat named, without going out
        TooEarly,     // going out with cards left or the foot still down
        Discard,      // discard the card at `index`, the turn passes
        DiscardOut,   // discard the card at `index`, the last one, and go out
        Out,          // go out without a discard
        ShortMeld,    // a discard while the side's first meld is short
        LastCard      // the last card of the foot, without going out
    };
    struct Discard
    {
        Verdict verdict = Verdict::Invalid;
        int index = -1;   // in the seat's cards
    };
};
