/*
 * Keeps a seat's cards and Points in step: Add and Remove change both or neither, and bad input
 * goes to ErrorProcessing.
 */
#include "widgets/SeatRecord.h"

#include "shell/znkGlobals.h"

bool SeatRecord::Add(int32_t value)
{
    if (!znkGlobals::IsCard(value)) {
        znkGlobals::ErrorProcessing(QStringLiteral("Foot.Add"));
        return false;
    }
    Points += znkGlobals::CardPoints(value);
    Cards.append(value);
    return true;
}

bool SeatRecord::Remove(int32_t index)
{
    if (index < 0 || index >= Cards.size()) {
        znkGlobals::ErrorProcessing(QStringLiteral("Foot.Remove"));
        return false;
    }
    // Points drop before removeAt, while index still names the card.
    Points -= znkGlobals::CardPoints(Cards[index]);
    Cards.removeAt(index);
    return true;
}

void SeatRecord::Reset()
{
    Cards.clear();
    FootCards.clear();
    FootPoints = 0;
    Points = 0;
    NoDraw = false;
    Penalty = false;
    UseFocusRing = false;
}
