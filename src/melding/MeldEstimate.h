#pragma once

#include <QVector>
#include <cstdint>

// Whether a hand can lay a round's initial-meld minimum, estimated in fixed stages: the
// melds it holds (with a pair the top discard completes), then pairs and melds filled with
// wild cards, then a wild book. Also the minimum of each round.
class MeldEstimate
{
public:
    struct Table
    {
        QVector<int32_t> hand;     // card values of the hand
        int32_t ptp = 0;           // the round's minimum
        int threesChoice = 0;      // 0: threes are melded
        int discardsChoice = 0;    // 0 "No Draw", 1..6 "Draw 3".."Draw 8", 7 "Draw All"
        int wildChoice = 0;        // 0: no wild book
        bool withDiscard = false;  // a pair may count with the top discard
        int32_t pile = 0;          // cards in the discard pile
        int32_t top = 0;           // its top card, 0 for none
    };
    static bool Reaches(const Table& t);

    // The initial-meld minimum of round 1..4 under the Rounds choice; 0 outside the tables.
    static int32_t Minimum(int roundsChoice, int round);
};
