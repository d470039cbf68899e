#pragma once

#include <QList>
#include <cstdint>

#include "widgets/CardID.h"

// The local player's hand as data: the cards and the selection counters that the move rules
// read. The Hand canvas draws it; melding and the robot can use it on its own.
class HandRecord
{
public:
    // Horizontal distance between two cards of the fan.
    static constexpr int Strip = 16;

    virtual ~HandRecord() = default;

    // Appends a marked card and adds its points; false (and nothing changes) outside 1..54.
    bool AddCard(int32_t value);
    // Takes out the selected cards, unmarks the rest, zeroes the selection counters.
    // false on an empty hand, which is left untouched.
    bool RemoveSelected();
    // Ascending by value, stable; clearMarks unmarks every card. Fewer than two cards: no change.
    void SortCards(bool clearMarks);
    void Clear();

    // Selects or deselects one card, keeping Count, Wild and Group. false when the index is
    // outside the hand or the card is already in that state.
    bool SetSelected(int index, bool selected);

    // The card under horizontal position x when the fan starts at card `first`: the last card
    // past the end of the fan; -1 for an empty hand.
    int IndexAt(int x, int first) const;

    // The last index that fits whole from the left edge at table size bigGame.
    static int Capacity(int bigGame);
    // The scroll bar's maximum for this hand at table size bigGame; 0 when it is not needed.
    int ScrollMaximum(int bigGame) const;

    QList<CardID> Cards;
    int32_t Count = 0;    // selected naturals
    int32_t Wild = 0;     // selected wild cards
    int32_t Group = 0;    // RankIndex of the selected naturals, 0 when none
    int32_t Points = 0;   // running total of every card's points
};
