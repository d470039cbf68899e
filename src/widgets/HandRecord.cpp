/*
 * Keeps the hand's cards, their point total and the selection counters Count, Wild and Group.
 * SetSelected maintains the counters, and RemoveSelected and Clear reset them.
 */
#include "widgets/HandRecord.h"

#include "shell/znkGlobals.h"

bool HandRecord::AddCard(int32_t value)
{
    if (!znkGlobals::IsCard(value))
        return false;
    Points += znkGlobals::CardPoints(value);
    Cards.append(CardID(value));
    return true;
}

bool HandRecord::RemoveSelected()
{
    if (Cards.isEmpty())
        return false;
    // Walking from the end keeps the indices still to visit valid as removeAt shifts later cards
    // down.
    for (int i = Cards.size() - 1; i >= 0; --i) {
        if (Cards[i].Selected) {
            Points -= znkGlobals::CardPoints(Cards[i].Value);
            Cards.removeAt(i);
        } else {
            Cards[i].Mark = false;
        }
    }
    Count = 0;
    Wild = 0;
    Group = 0;
    return true;
}

void HandRecord::SortCards(bool clearMarks)
{
    if (Cards.size() < 2)
        return;
    for (int i = 0; i < Cards.size(); ++i) {
        if (clearMarks)
            Cards[i].Mark = false;
        // This is an insertion sort: each card moves left while it is strictly less than its
        // neighbour, so equal values keep their order.
        for (int j = i; j > 0 && Cards[j].ShouldSwapWith(Cards[j - 1].Value); --j)
            Cards.swapItemsAt(j - 1, j);
    }
}

void HandRecord::Clear()
{
    Cards.clear();
    Count = 0;
    Wild = 0;
    Group = 0;
    Points = 0;
}

bool HandRecord::SetSelected(int index, bool selected)
{
    if (index < 0 || index >= Cards.size() || Cards[index].Selected == selected)
        return false;
    CardID& card = Cards[index];
    card.Selected = selected;
    const bool wild = znkGlobals::RankIndex(card.Value) > 12;
    if (selected) {
        if (wild) {
            ++Wild;
        } else {
            ++Count;
            // Group takes the rank of the latest selected natural and returns to 0 only once no
            // natural is selected.
            Group = znkGlobals::RankIndex(card.Value);
        }
    } else if (wild) {
        --Wild;
    } else {
        --Count;
        if (Count == 0)
            Group = 0;
    }
    return true;
}

int HandRecord::IndexAt(int x, int first) const
{
    if (Cards.isEmpty())
        return -1;
    // For example, x 40 with first 2 gives 40 / 16 + 2 = 4. Any negative x maps to first, and an
    // index past the end maps to the last card.
    const int index = (x < 0 ? 0 : x / Strip) + first;
    return (index < 0 || index >= Cards.size()) ? Cards.size() - 1 : index;
}

int HandRecord::Capacity(int bigGame)
{
    switch (bigGame) {
    case 1: return 39;
    case 2: return 50;
    default: return 27;
    }
}

int HandRecord::ScrollMaximum(int bigGame) const
{
    const int last = Cards.size() - 1;
    const int c = Capacity(bigGame);
    // For example, 30 cards at table size 0 give a last index of 29, which is above 27, so the
    // maximum is 2.
    return last > c ? last - c : 0;
}
