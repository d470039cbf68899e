/*
 * Derives the pile rules from the Discards and Threes choices: the pile size needed, which top
 * card may be taken, and how many cards come with it.
 */
#include "melding/PileRule.h"

#include <algorithm>

#include "shell/znkGlobals.h"

int PileRule::Needed(int discardsChoice)
{
    int x = discardsChoice + 2;
    if (x > 8)
        x = 3;   // "Draw All"
    return x > 2 ? x : 0;
}

bool PileRule::TopTakes(int32_t top, int threesChoice)
{
    const int r = znkGlobals::RankIndex(top);
    if (!znkGlobals::IsCard(top) || r < 1 || r > 12)
        return false;
    return r != 1 || threesChoice == 0;
}

bool PileRule::Open(int pileSize, int32_t top, int threesChoice, int discardsChoice)
{
    const int needed = Needed(discardsChoice);
    return needed > 0 && pileSize >= needed && TopTakes(top, threesChoice);
}

int PileRule::Extra(int discardsChoice, int below)
{
    // Choice 2 with 5 below gives 3; a choice of 7 or more gives all below.
    int n = discardsChoice + 1;
    if (n >= 8)
        n = below;
    return std::clamp(n, 0, std::max(below, 0));
}
