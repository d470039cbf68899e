#include "widgets/SeatRecord.h"

#include "shell/TableHooks.h"
#include "shell/znkGlobals.h"

namespace {

void ErrorLine(const char* operation)
{
    if (znkGlobals::Table)
        znkGlobals::Table->ChatAdd(QStringLiteral("*Error processing '%1' command").arg(QLatin1String(operation)));
}

} // namespace

bool SeatRecord::Add(int32_t value)
{
    if (!znkGlobals::IsCard(value)) {
        ErrorLine("Foot.Add");
        return false;
    }
    Points += znkGlobals::CardPoints(value);
    Cards.append(value);
    return true;
}

bool SeatRecord::Remove(int32_t index)
{
    if (index < 0 || index >= Cards.size()) {
        ErrorLine("Foot.Remove");
        return false;
    }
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
