#pragma once

#include <QString>
#include <array>

class RoundTable;

// Every card on the host's table: its own hand and foot, each remote seat's record and foot,
// the books, the stock and the pile. No move may make or lose a card, so after every move each
// value 1..54 is there once per deck.
class CardLedger
{
public:
    // Count per value; index 0 counts anything that is not a card.
    using Tally = std::array<int, 55>;

    static Tally Count(const RoundTable& table);
    // The deck count when every value is there equally often and nothing else is; else -1.
    static int Decks(const Tally& tally);
    // "" when the table holds exactly `decks` decks; else which values are off, for a report.
    static QString Check(const RoundTable& table, int decks);
};
