#include "protocol/MoveCheck.h"

#include <array>

#include "melding/BookRules.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "rounds/PileRule.h"
#include "shell/znkGlobals.h"

using namespace znkGlobals;

int32_t MoveCheck::ExactCard(const QString& field)
{
    const int32_t v = LeadingNumber(field);
    return (IsCard(v) && field == QString::number(v)) ? v : 0;
}

bool MoveCheck::PickUp(const QString& rest, const QString& sender, const QVector<int32_t>& pile,
                       const Seat& seat, const Rules& rules, int bookWild)
{
    const LineFields f(rest);
    // Owner, slot, two cards at least from the hand, and the top.
    if (f.Count() < 5 || !SameText(f.Text(1), sender) || !seat.noDraw || pile.isEmpty())
        return false;
    const int32_t top = pile.last();
    if (!PileRule::Open(int(pile.size()), top, rules.threes, rules.discards))
        return false;
    if (f.Text(f.Count()) != QString::number(top))
        return false;
    const int rank = RankIndex(top);
    const int slot = rank - 1;
    if (f.Text(2) != QString::number(slot))
        return false;

    std::array<int, 55> held{};
    for (int32_t c : seat.cards) {
        if (IsCard(c))
            ++held[size_t(c)];
    }
    // Every card held, each taken by the book in turn, the top last; two naturals of its rank.
    int naturals = 0;
    int wild = bookWild;
    for (int k = 3; k <= f.Count(); ++k) {
        const bool fromHand = k < f.Count();
        const int32_t c = fromHand ? ExactCard(f.Text(k)) : top;
        if (c == 0 || (fromHand && held[size_t(c)] == 0))
            return false;
        if (fromHand)
            --held[size_t(c)];
        if (!BookRules::Takes(slot, c, wild, rules.wildBook))
            return false;
        if (IsWild(c))
            ++wild;
        else if (fromHand)
            ++naturals;
    }
    return naturals >= 2;
}

MoveCheck::Discard MoveCheck::Discarding(const QString& data, const Seat& seat)
{
    const GameLine::DiscardData d = GameLine::ReadDiscard(data);
    if (seat.noDraw)
        return {Verdict::BeforeDraw, -1};
    const int index = (d.card > 0 && d.card < 55) ? int(seat.cards.indexOf(d.card)) : -1;
    if (!d.out)
        return {index >= 0 ? Verdict::Discard : Verdict::Invalid, index};
    // Going out needs the foot taken up and nothing left in hand once the named card is gone.
    if (seat.footDown || (d.card != 0 && index < 0))
        return {Verdict::TooEarly, -1};
    const int left = int(seat.cards.size()) - (index >= 0 ? 1 : 0);
    if (left != 0)
        return {Verdict::TooEarly, -1};
    return {index >= 0 ? Verdict::DiscardOut : Verdict::Out, index};
}
