#pragma once

#include <cstdint>

// When the discard pile may be taken and how much of it goes with the top card. Every copy
// asks the same questions (the host's own turn, a joined player's turn, a robot, and the
// host's check of a player's pick-up), so no copy relies on less than another.
class PileRule
{
public:
    // Cards the pile must hold before it may be taken; 0 under "No Draw", which never allows it.
    static int Needed(int discardsChoice);
    // A top card that may be taken: a natural four to ace, or a three under the Threes rule "Play".
    static bool TopTakes(int32_t top, int threesChoice);
    // The pile's size and top card allow taking it.
    static bool Open(int pileSize, int32_t top, int threesChoice, int discardsChoice);
    // Cards the taker receives besides the top card, from a pile holding `below` cards under it.
    static int Extra(int discardsChoice, int below);
};
