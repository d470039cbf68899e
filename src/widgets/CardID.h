#pragma once

#include <cstdint>

// One card of the local hand.
class CardID
{
public:
    explicit CardID(int32_t value);

    // The ordering test of the hand's sort: strictly less, so equal cards keep their order.
    bool ShouldSwapWith(int32_t otherValue) const;

    int32_t Value = 0;
    // Arrived since the marks were last cleared (deal, draw, pick-up); drawn with a dot.
    bool Mark = true;
    // Chosen for the next meld or discard; drawn greyed.
    bool Selected = false;
};
