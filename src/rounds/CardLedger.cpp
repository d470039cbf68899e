/*
 * Tallies every card value on the host's table, from its hand, feet, remote seat records, books,
 * stock and discard pile, into slots 1..54, with anything else counted in slot 0. Decks reads a
 * single deck count from a tally that must be uniform. Check recounts the table and lists each
 * value whose count differs from the expected number of decks.
 */
#include "rounds/CardLedger.h"

#include <QStringList>

#include "protocol/LineFields.h"
#include "rounds/RoundTable.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"

namespace {

void Tick(CardLedger::Tally& tally, int32_t value)
{
    // A value that IsCard rejects is counted in slot 0 instead of at its own index.
    ++tally[znkGlobals::IsCard(value) ? size_t(value) : 0];
}

// Seat 0 keeps its foot as plain fields, a remote seat as the whole "|Deal|Foot|..." line.
void TickFoot(CardLedger::Tally& tally, const QString& footCards, int seat)
{
    if (footCards.isEmpty())
        return;
    const LineFields fields(footCards);
    // Seat 0's plain list is read from field 1 and a remote seat's Deal line from field 4, the
    // same start DealFoot uses.
    for (int k = seat == 0 ? 1 : 4; k <= fields.Count(); ++k)
        Tick(tally, fields.Number(k));
}

} // namespace

CardLedger::Tally CardLedger::Count(const RoundTable& table)
{
    Tally tally{};
    for (const CardID& card : table.Hand()->Cards)
        Tick(tally, card.Value);
    for (int seat = 0; seat < RoundTable::Seats; ++seat) {
        const FootCanvas* foot = table.Foot(seat);
        // Seat 0's cards are on the hand canvas and were counted above, so foot->Cards is read
        // only for remote seats.
        if (seat > 0) {
            for (int32_t v : foot->Cards)
                Tick(tally, v);
        }
        TickFoot(tally, foot->FootCards, seat);
    }
    for (int b = 0; b < RoundTable::BookCount; ++b) {
        for (int32_t v : table.Books(b)->Cards)
            Tick(tally, v);
    }
    for (int32_t v : znkGlobals::RndDeck)
        Tick(tally, v);
    for (int32_t v : znkGlobals::Discards)
        Tick(tally, v);
    return tally;
}

int CardLedger::Decks(const Tally& tally)
{
    // Any non-card rejects the tally. Every value 2..54 must then match value 1's count: all
    // values at 2 give 2 decks, while one value at 3 gives -1. An empty table gives 0.
    if (tally[0] != 0)
        return -1;
    for (size_t v = 2; v < tally.size(); ++v) {
        if (tally[v] != tally[1])
            return -1;
    }
    return tally[1];
}

QString CardLedger::Check(const RoundTable& table, int decks)
{
    const Tally tally = Count(table);
    QStringList off;
    if (tally[0] != 0)
        off << QStringLiteral("%1 non-cards").arg(tally[0]);
    // Slot 0 is reported on its own above, so this loop starts at value 1.
    for (size_t v = 1; v < tally.size(); ++v) {
        if (tally[v] != decks)
            off << QStringLiteral("card %1 held %2 times").arg(v).arg(tally[v]);
    }
    return off.join(QStringLiteral(", "));
}
