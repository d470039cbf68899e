#include "melding/MoveCheck.h"

#include <array>

#include "melding/PileRule.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "shell/znkGlobals.h"
#include "widgets/SeatRecord.h"

using namespace znkGlobals;

int32_t MoveCheck::ExactCard(const QString& field)
{
    const int32_t v = LeadingNumber(field);
    return (IsCard(v) && field == QString::number(v)) ? v : 0;
}

namespace {

using Held = std::array<int, 55>;

Held Count(const QVector<int32_t>& cards)
{
    Held held{};
    for (const int32_t c : cards) {
        if (IsCard(c))
            ++held[size_t(c)];
    }
    return held;
}

// Before its first meld a side's books, with what the move adds, must reach the minimum.
bool FirstMeldReaches(const MoveCheck::Side& side, int32_t adding)
{
    return MeldCheck::FirstMeldMade(side.row) || MeldCheck::Reaches(MeldCheck::Points(side.row) + adding, side.minimum);
}

} // namespace

bool MoveCheck::PickUp(const QString& rest, const QString& sender, const QVector<int32_t>& pile,
                       const Seat& seat, const Side& side, const Rules& rules)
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
    if (f.Text(2) != QString::number(slot) || slot < 0 || slot >= side.row.size())
        return false;

    // Every card held, two naturals from the hand; the meld, top included, plays on the book.
    Held held = Count(seat.cards);
    QVector<int32_t> meld;
    int naturals = 0;
    int32_t points = 0;
    for (int k = 3; k <= f.Count(); ++k) {
        const bool fromHand = k < f.Count();
        const int32_t c = fromHand ? ExactCard(f.Text(k)) : top;
        if (c == 0 || (fromHand && held[size_t(c)] == 0))
            return false;
        if (fromHand) {
            --held[size_t(c)];
            naturals += IsWild(c) ? 0 : 1;
        }
        meld.append(c);
        points += CardPoints(c);
    }
    return naturals >= 2 && MeldCheck::Refusal(slot, meld, side.row[slot]).isEmpty() && FirstMeldReaches(side, points);
}

MoveCheck::Meld MoveCheck::Melding(int slot, const QVector<int32_t>& cards, const Seat& seat, const Side& side)
{
    Held held = Count(seat.cards);
    int32_t points = 0;
    for (const int32_t c : cards) {
        if (!IsCard(c) || held[size_t(c)] == 0)
            return Meld::NotHeld;
        --held[size_t(c)];
        points += CardPoints(c);
    }
    const std::optional<MeldCheck::Move> move = MeldCheck::MoveOf(slot, cards);
    if (slot < 0 || slot >= side.row.size() || !move || !MeldCheck::Refusal(*move, side.row[slot]).isEmpty())
        return Meld::DoesNotPlay;
    // A hand emptied before the foot is taken up hands the foot over: not for a short first meld.
    const int32_t left = int32_t(seat.cards.size() - cards.size());
    if (MeldCheck::MinimumBinds(false, left, seat.footDown) && !FirstMeldReaches(side, points))
        return Meld::DoesNotPlay;
    // A drawn seat plays down from its foot only with the books to go out; a meld before the
    // draw has two cards to follow (a pick-up is judged as one and is not held to it).
    if (left < 2 && !seat.footDown) {
        int32_t lastRank = 0;
        for (int k = 0; left == 1 && lastRank == 0 && k < seat.cards.size(); ++k) {
            if (held[size_t(seat.cards[k])] > 0)
                lastRank = RankIndex(seat.cards[k]);
        }
        const BookRules::Tally after = MeldCheck::LookAhead(side.row, *move, lastRank);
        if (!MeldCheck::MayPlayDown(left, seat.footDown, MeldCheck::GoesOut(after, side.blackChoice, side.redChoice),
                                    seat.noDraw))
            return Meld::DoesNotPlay;
    }
    return Meld::Plays;
}

MoveCheck::Discard MoveCheck::Discarding(const QString& data, const Seat& seat, const Side& side)
{
    const Discard verdict = SeatDiscard(data, seat);
    const bool discards = verdict.verdict == Verdict::Discard || verdict.verdict == Verdict::DiscardOut;
    if (!discards && verdict.verdict != Verdict::Out)
        return verdict;
    // With "Out" the books to go out are the connection's first test; without it the last card
    // of the foot is refused, books or not.
    if (verdict.verdict == Verdict::Discard && MeldCheck::DiscardGoesOut(int32_t(seat.cards.size()), seat.footDown))
        return {Verdict::LastCard, -1};
    if (!MeldCheck::FirstMeldMade(side.row) && MeldCheck::MinimumBinds(discards, 0, seat.footDown)
        && MeldCheck::FallsShort(MeldCheck::Points(side.row), side.minimum))
        return {Verdict::ShortMeld, -1};
    return verdict;
}

MoveCheck::Discard MoveCheck::SeatDiscard(const QString& data, const Seat& seat)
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

bool MoveCheck::JudgePickUp(const SeatRecord& record, const QVector<MeldCheck::Book>& books, int32_t minimum,
                            const QString& rest, const QString& sender)
{
    const Seat mirror{record.Cards, record.NoDraw, record.Enabled};
    const Rules rules{Options.Threes(), Options.Discards()};
    return PickUp(rest, sender, Discards, mirror, {books, minimum, Options.BlackBooks(), Options.RedBooks()}, rules);
}

MoveCheck::Meld MoveCheck::JudgeMeld(const SeatRecord& record, const QVector<MeldCheck::Book>& books, int32_t minimum,
                                     int slot, const QVector<int32_t>& cards)
{
    return Melding(slot, cards, {record.Cards, record.NoDraw, record.Enabled},
                   {books, minimum, Options.BlackBooks(), Options.RedBooks()});
}

MoveCheck::Discard MoveCheck::JudgeDiscard(const SeatRecord& record, const QVector<MeldCheck::Book>& books,
                                           int32_t minimum, const QString& data)
{
    return Discarding(data, {record.Cards, record.NoDraw, record.Enabled},
                      {books, minimum, Options.BlackBooks(), Options.RedBooks()});
}

int MoveCheck::PickUpExtra(int below)
{
    return PileRule::Extra(Options.Discards(), below);
}
