/*
 * Decides what a press on a card of the hand does to the selection. Press toggles the card,
 * refuses a natural whose rank differs from the hand's Group, and when the first natural is picked
 * it selects the rest of that rank if at least two more are held. While a pile pick-up is pending,
 * deselecting a card asks KeepsPickUp whether the side's row points, the top discard and the
 * selected cards still reach ptp.
 */
#include "melding/HandSelection.h"

#include "melding/MeldCheck.h"
#include "shell/znkGlobals.h"
#include "widgets/HandRecord.h"

bool HandSelection::KeepsPickUp(const HandRecord& hand, const Table& t)
{
    // With Count at 1 the pick-up is withdrawn whatever the points.
    if (hand.Count == 1)
        return false;
    // A side past its initial meld keeps the pick-up without a points test.
    if (t.canPlay)
        return true;
    int32_t points = t.rowPoints + znkGlobals::CardPoints(t.top);
    for (const CardID& card : hand.Cards) {
        if (card.Selected)
            points += znkGlobals::CardPoints(card.Value);
    }
    return MeldCheck::Reaches(points, t.ptp);
}

HandSelection::Outcome HandSelection::Press(HandRecord& hand, int index, const Table& t)
{
    if (index < 0 || index >= hand.Cards.size())
        return Outcome::Unchanged;
    const int32_t value = hand.Cards[index].Value;
    const int r = znkGlobals::RankIndex(value);
    const bool wild = r > 12;

    if (hand.Cards[index].Selected) {
        hand.SetSelected(index, false);
        if (t.pickUpPending && !KeepsPickUp(hand, t))
            return Outcome::PickUpWithdrawn;
        return Outcome::Changed;
    }
    if (!wild && hand.Group != 0 && hand.Group != r)
        return Outcome::Unchanged;
    hand.SetSelected(index, true);
    // Only the very first card selected (Count plus Wild equal to 1 after this press) can sweep
    // its rank. Wild cards, a pending pick-up, and rank 1 while threesPlay is off all stay single.
    if (wild || t.pickUpPending || hand.Count + hand.Wild != 1 || (r == 1 && !t.threesPlay))
        return Outcome::Changed;

    // The first natural picked brings its whole rank along, but a pair stays one card.
    int others = 0;
    for (const CardID& card : hand.Cards)
        others += !card.Selected && znkGlobals::RankIndex(card.Value) == r;
    // With three of a rank held and one pressed, others is 2 and all three end selected; with a
    // pair, others is 1 and only the pressed card is.
    if (others >= 2) {
        for (int i = 0; i < hand.Cards.size(); ++i) {
            if (!hand.Cards[i].Selected && znkGlobals::RankIndex(hand.Cards[i].Value) == r)
                hand.SetSelected(i, true);
        }
    }
    return Outcome::Changed;
}
