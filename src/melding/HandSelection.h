#pragma once

#include <cstdint>

class HandRecord;

// What a press on a card of the hand does to the selection: one card, a whole rank at once,
// any number of wild cards; and whether a pending pick-up of the pile still stands after.
class HandSelection
{
public:
    struct Table
    {
        bool pickUpPending = false;  // a pick-up of the pile waits for its book
        bool canPlay = false;        // the side has made its initial meld
        int32_t ptp = 0;
        int32_t rowPoints = 0;       // points already on the side's books
        int32_t top = 0;             // the top discard
        bool threesPlay = true;      // threes may be melded
    };
    enum class Outcome { Unchanged, Changed, PickUpWithdrawn };

    static Outcome Press(HandRecord& hand, int index, const Table& t);

private:
    static bool KeepsPickUp(const HandRecord& hand, const Table& t);
};
