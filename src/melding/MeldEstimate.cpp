/*
 * Estimates whether a hand can lay a round's initial-meld minimum. Reaches counts natural ranks
 * from high to low, adding the points of ranks held three or more times and of a pair the top
 * discard completes. When that falls short, it spends wild cards first on pairs, then on filling
 * melds, and last tries a wild book of three or more wild cards followed by the same stages.
 * Minimum reads a round's minimum from the Rounds rule text.
 */
#include "melding/MeldEstimate.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "shell/znkGlobals.h"

namespace {

// The wild cards a meld of n naturals can still take: at most three, fewer than its
// naturals, seven cards in all.
int WildRoom(int n)
{
    // Four naturals take three wild cards, six take one; a count outside 3..6 takes none.
    switch (n) {
    case 3: return 2;
    case 4: return 3;
    case 5: return 2;
    case 6: return 1;
    default: return 0;
    }
}

int32_t PairValue(int slot)
{
    return 2 * znkGlobals::CardPoints((slot + 1) * 4);
}

// The hand's wild cards, jokers handed out first.
class Wilds
{
public:
    explicit Wilds(QVector<int32_t> cards) : m_cards(std::move(cards))
    {
        // Sorted ascending so Take, stepping m_next down from the end, hands out the highest
        // values first, while RestPoints sums only those not yet taken.
        std::sort(m_cards.begin(), m_cards.end());
        m_next = int(m_cards.size());
    }
    bool Left() const { return m_next > 0; }
    int Count() const { return int(m_cards.size()); }
    int32_t Take() { return znkGlobals::CardPoints(m_cards[--m_next]); }
    int32_t RestPoints() const
    {
        int32_t sum = 0;
        for (int i = 0; i < m_next; ++i)
            sum += znkGlobals::CardPoints(m_cards[i]);
        return sum;
    }
    // Restore puts every wild card back, so the wild-book stage starts from the full set whatever
    // earlier stages took.
    void Restore() { m_next = int(m_cards.size()); }

private:
    QVector<int32_t> m_cards;
    int m_next = 0;
};

} // namespace

bool MeldEstimate::Reaches(const Table& t)
{
    using znkGlobals::CardPoints;
    using znkGlobals::RankIndex;
    // Rank 1 counts only when threesChoice is 0.
    const int lowest = t.threesChoice == 0 ? 1 : 2;
    std::array<int, 12> naturals{};
    QVector<int32_t> wildCards;
    int32_t total = 0;

    // Ranks above 12 are wild: collected for later stages, never counted as naturals.
    for (int r = 14; r >= lowest; --r) {
        int count = 0;
        int32_t points = 0;
        for (const int32_t card : t.hand) {
            if (RankIndex(card) != r || !znkGlobals::IsCard(card))
                continue;
            if (r > 12) {
                wildCards.append(card);
            } else {
                ++count;
                points += CardPoints(card);
            }
        }
        if (r > 12)
            continue;
        naturals[size_t(r - 1)] = count;
        if (count >= 3) {
            total += points;
        } else if (count == 2 && t.withDiscard) {
            // Pick-up size is discardsChoice + 2, and anything above 8 becomes 3: choice 0 gives 2
            // and no pair counts; choice 7 gives 9, then 3. A counted pair is recorded as three
            // naturals so the fill stage treats it as a meld.
            int size = t.discardsChoice + 2;
            if (size > 8)
                size = 3;
            if (size >= 3 && size <= t.pile && RankIndex(t.top) == r) {
                total += points + CardPoints(t.top);
                naturals[size_t(r - 1)] = 3;
            }
        }
    }
    if (total >= t.ptp)
        return true;
    if (wildCards.isEmpty())
        return false;

    Wilds wild(wildCards);
    const int firstSlot = 11;
    const int lastSlot = lowest - 1;

    // Pairs made melds with one wild card each.
    auto pairs = [&](int32_t& sum) {
        for (int s = firstSlot; s >= lastSlot && wild.Left(); --s) {
            if (naturals[size_t(s)] == 2)
                sum += PairValue(s) + wild.Take();
        }
    };
    // Melds filled with as many wild cards as they take.
    auto fill = [&](int32_t& sum) {
        for (int s = firstSlot; s >= lastSlot && wild.Left(); --s) {
            const int n = naturals[size_t(s)];
            if (n < 3 || n > 6)
                continue;
            for (int k = 0; k < WildRoom(n) && wild.Left(); ++k)
                sum += wild.Take();
        }
    };

    int32_t extra = 0;
    pairs(extra);
    if (total + extra >= t.ptp)
        return true;
    if (!wild.Left())
        return false;
    fill(extra);
    if (total + extra >= t.ptp)
        return true;
    if (!wild.Left())
        return false;

    // The wild book needs a positive wildChoice and at least three wild cards.
    if (t.wildChoice <= 0 || wild.Count() < 3)
        return false;
    wild.Restore();
    if (total + wild.RestPoints() >= t.ptp)
        return true;
    // Three wild cards start the wild book; any left over go to pairs, then fills, and whatever
    // still remains is added at the end as laid on the wild book.
    for (int k = 0; k < 3 && wild.Left(); ++k)
        total += wild.Take();
    if (wild.Left()) {
        pairs(total);
        if (total >= t.ptp)
            return true;
        if (!wild.Left())
            return false;
        fill(total);
    }
    total += wild.RestPoints();
    return total >= t.ptp;
}

int32_t MeldEstimate::Minimum(int roundsChoice, int round)
{
    const QString item = znkGlobals::RuleItemText(znkGlobals::RoundsRule, roundsChoice);
    const QStringList fields = item.split(u'/');
    // The item's fields separated by '/' serve rounds 1 onward; an empty item or a round outside
    // the field count gives 0.
    if (item.isEmpty() || round < 1 || round > fields.size())
        return 0;
    return znkGlobals::LeadingNumber(fields[round - 1]);
}
