/*
 * Keeps a robot player's tally of its team's piles and plans its turns from the host's lines.
 * GameLine resets the round and reads the dealt hand. BookLine and NoBoLine collect book lines
 * that TallyPartner folds into the counts on every turn line. TurnLine opens the robot's own turn
 * with a pickup or a draw, and a later DealLine runs Plan while AutoTurn is set. Plan's phases
 * share one Deal and change AutoHand and the pile counts as they go, so each phase sees the plays
 * before it; book plays are checked through Takes before they are queued into AutoSend.
 */
#include "robot/AutoStrategy.h"

#include <algorithm>

#include "melding/BookRules.h"
#include "melding/MeldCheck.h"
#include "protocol/GameLine.h"
#include "robot/RobotTable.h"
#include "shell/RuleCells.h"
#include "shell/znkGlobals.h"

using znkGlobals::ContainsText;
using znkGlobals::LeadingNumber;
using znkGlobals::RankIndex;
using znkGlobals::SameText;

namespace {

// BookSlot of a card: 0..11 for naturals, 12 for twos, 13 for jokers.
int SlotOf(int32_t card)
{
    // Rank 1 maps to slot 0 and rank 12 to slot 11, which are the tally's twelve entries; twos and
    // jokers land on 12 and 13, outside every tally array.
    return RankIndex(card) - 1;
}

bool Natural(int32_t card)
{
    return SlotOf(card) <= 11;
}

QString Num(int value)
{
    return QString::number(value);
}

// The line catalogue; AutoStrategy's own GameLine() (the "|Game|" handler) hides its name.
using Line = ::GameLine;

// A field of a line read as a whole number, the way the host writes them.
bool Numeric(const QString& field)
{
    // The whole trimmed field must parse, so "12" counts as numeric and "12a" does not.
    bool ok = false;
    field.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

AutoStrategy::AutoStrategy()
{
    // With no RndVal every draw is 0, so every coin-gated choice in this file takes its 0 branch.
    Coin = [] { return znkGlobals::RndVal ? znkGlobals::RndVal->InRange(0, 1) : 0; };
}

const RuleCells& AutoStrategy::Rules() const
{
    // Without a table every rule reads as 0.
    static const RuleCells none = [] {
        RuleCells cells;
        for (int row = 0; row < RuleCells::Rows; ++row) {
            for (int column = 0; column < RuleCells::Columns; ++column)
                cells.SetCell(row, column, QString());
        }
        return cells;
    }();
    // The static copy is built once and is shared by every robot that has no table.
    return m_table ? m_table->Rules() : none;
}

int AutoStrategy::Points(int32_t card) const
{
    // Without a table the rule-free CardPoints overload prices the card.
    return m_table ? znkGlobals::CardPoints(m_table->Rules(), card) : znkGlobals::CardPoints(card);
}

int AutoStrategy::Toss()
{
    // An emptied Coin also reads as 0.
    return Coin ? Coin() : 0;
}

// ---- Book tests -----------------------------------------------------------------------

int AutoStrategy::GetDirty() const
{
    // Piles one card short of seven come first, then piles of five with one or two wilds. Within a
    // pass the highest slot wins. Example: slot 3 at 1 wild and 4 naturals and slot 9 at 1 wild
    // and 3 naturals fail the first two passes, so the third returns 3. The result is -1 when no
    // pile matches.
    static constexpr std::array<std::pair<int, int>, 4> passes{{{1, 5}, {2, 4}, {1, 4}, {1, 3}}};
    for (const auto& [wild, natural] : passes)
        for (int s = Slots - 1; s >= 0; --s)
            if (AutoWildCount[s] == wild && AutoNaturalCount[s] == natural)
                return s;
    return -1;
}

int AutoStrategy::GetClean(bool flag) const
{
    // A dirty pile one card from seven is taken before any clean pile, whatever flag says.
    for (int s = Slots - 1; s >= 0; --s)
        if (AutoWildCount[s] == 1 && AutoNaturalCount[s] == 5)
            return s;
    // With clean piles to spare the robot dirties only the small ones, which gets it to its
    // foot without spending a pile that is close to a red book.
    const std::array<int, 4> loose{6, 5, 4, 3};
    const std::array<int, 2> spare{3, 4};
    // Highest clean slot holding exactly that many naturals, or -1.
    auto scan = [this](int natural) {
        for (int s = Slots - 1; s >= 0; --s)
            if (AutoWildCount[s] == 0 && AutoNaturalCount[s] == natural)
                return s;
        return -1;
    };
    // With flag only clean piles of 3 and then 4 naturals qualify, and the search stops there
    // instead of falling back to the larger piles.
    if (flag) {
        for (int natural : spare)
            if (const int s = scan(natural); s >= 0)
                return s;
        return -1;
    }
    for (int natural : loose)
        if (const int s = scan(natural); s >= 0)
            return s;
    return -1;
}

int AutoStrategy::CleanCount() const
{
    // Counts piles with no wild and at least one natural; empty slots are not counted.
    int n = 0;
    for (int s = 0; s < Slots; ++s)
        if (AutoWildCount[s] == 0 && AutoNaturalCount[s] > 0)
            ++n;
    return n;
}

bool AutoStrategy::RedB() const
{
    // The number of slots marked red is held against the rule's required count; BlackB does the
    // same for black.
    return BookRules::Meets(Rules().RedBooks(),
                            int32_t(std::count(AutoRed.begin(), AutoRed.end(), true)));
}

bool AutoStrategy::BlackB() const
{
    return BookRules::Meets(Rules().BlackBooks(),
                            int32_t(std::count(AutoBlack.begin(), AutoBlack.end(), true)));
}

int AutoStrategy::DirtyCount(int start) const
{
    int n = 0;
    // start is a rank, so counting begins at slot start-1. With start 2, slot 0 is skipped.
    for (int s = std::max(0, start - 1); s < Slots; ++s)
        if (AutoWildCount[s] > 0)
            ++n;
    return n;
}

bool AutoStrategy::OtherTeamGreen() const
{
    // Only partner games with wild books on can report true.
    if (!m_table || !m_table->Partners() || Rules().WildBook() <= 0)
        return false;
    // For partner index 0 or 1 it reads Booked(24), for 2 or 3 Booked(0), and it is true only when
    // that reads 3. Any other index gives false.
    if (PartIdx == 0 || PartIdx == 1)
        return m_table->Booked(24) == 3;
    if (PartIdx == 2 || PartIdx == 3)
        return m_table->Booked(0) == 3;
    return false;
}

bool AutoStrategy::CanBlackBook(int start) const
{
    // True when some pile at or above slot start-1 is one card from a black book, either 1 wild
    // and 5 naturals or 2 wilds and 4 naturals.
    for (int s = Slots - 1; s >= std::max(0, start - 1); --s)
        if ((AutoWildCount[s] == 1 && AutoNaturalCount[s] == 5) ||
            (AutoWildCount[s] == 2 && AutoNaturalCount[s] == 4))
            return true;
    return false;
}

int AutoStrategy::PartnerCards() const
{
    return m_table ? m_table->SeatCards(PartIdx) : 0;
}

bool AutoStrategy::PartnerMayGoOut() const
{
    // Needs no "don't go out" chat request, the partner's foot taken, and the partner holding at
    // most 10 cards.
    return !NoGo && m_table && m_table->FootTaken(PartIdx) && PartnerCards() < 11;
}

bool AutoStrategy::MayLeave(int left) const
{
    // The robot's test of going out also waits for its partner's foot.
    return MeldCheck::MayPlayDown(left, !HasFoot, CanGo(), false);
}

bool AutoStrategy::CanGo() const
{
    // Both book counts must be met. Outside partner games that is enough; with a partner, the
    // partner must also be allowed to go out.
    if (!RedB() || !BlackB())
        return false;
    if (!m_table || !m_table->Partners())
        return true;
    return PartnerMayGoOut();
}

// ---- Tally helpers --------------------------------------------------------------------

void AutoStrategy::MarkIfComplete(int slot)
{
    // At seven or more cards the pile is marked black if any wild is in it and red otherwise. A
    // mark is never cleared here.
    if (AutoNaturalCount[slot] + AutoWildCount[slot] < 7)
        return;
    if (AutoWildCount[slot] > 0)
        AutoBlack[slot] = true;
    else
        AutoRed[slot] = true;
}

bool AutoStrategy::TakeFromHand(int32_t card)
{
    // Removes only the first copy of the card, so duplicates in the hand stay.
    const int k = int(AutoHand.indexOf(card));
    if (k < 0)
        return false;
    AutoHand.removeAt(k);
    return true;
}

void AutoStrategy::MissingCard(const QString& play)
{
    // The notice only names the play and the robot; the play itself is dropped by the caller.
    Notices.append(QStringLiteral("*Error Playing ") + play + QStringLiteral(" - ") + uName);
}

void AutoStrategy::BookTo(int slot, int32_t card)
{
    Queue(Line::Book(uName, slot, {card}));
}

bool AutoStrategy::Takes(int slot, const QVector<int32_t>& cards) const
{
    if (slot < 0 || slot >= Slots)
        return false;
    // Builds an empty pile for the slot under the table's threes and wild-book rules and loads it
    // with the tally's counts. An empty refusal from MeldCheck means the cards are accepted.
    MeldCheck::Book pile = MeldCheck::Empty(slot, Rules().Threes(), Rules().WildBook());
    pile.naturals = AutoNaturalCount[slot];
    pile.wild = AutoWildCount[slot];
    return MeldCheck::Refusal(slot, cards, pile).isEmpty();
}

// ---- Wild-card plays ------------------------------------------------------------------

void AutoStrategy::PlayWildBook(QVector<int32_t>& wilds, bool stopAtSeven)
{
    // Slot 0 holds the wild book. Playing needs at least one wild and either more than two already
    // on the pile, or an empty pile with three or more wilds to start it.
    const int n = int(wilds.size());
    const int w0 = AutoWildCount[0];
    if (n < 1 || !(w0 > 2 || (w0 == 0 && n >= 3)))
        return;

    int keep = 0;
    // Once the robot has its foot and cannot go out, it keeps cards back so it is not left without
    // a discard. With d naturals in hand it keeps 2 wilds when d is 0 or less, 1 when d is 1, and
    // none otherwise. Example: 5 cards with 4 wilds gives d 1, so 3 wilds are laid.
    if (HasMeld && HasFoot && !CanGo()) {
        const int hand = int(AutoHand.size());
        if (!((w0 > 2 && hand > 2) || (w0 == 0 && hand > 4)))
            return;
        const int d = hand - n;
        keep = d < 1 ? 2 : (d == 1 ? 1 : 0);
    }
    // The cards laid, from the end of wilds; a first meld counts only what is laid.
    QVector<int32_t> lay;
    // Takes from the end of wilds. With stopAtSeven, a pile of 5 takes at most 2 more.
    for (int m = n; keep < m; --m) {
        if (stopAtSeven && w0 + lay.size() >= 7)
            break;
        lay.append(wilds[m - 1]);
    }
    // MayLeave is asked about the hand as it will be after the lay.
    if (lay.isEmpty() || !Takes(0, lay) || !MayLeave(int(AutoHand.size() - lay.size())))
        return;
    // A robot without a meld may open with the wild book only when the laid points reach the
    // table's PtP; otherwise nothing is laid.
    if (!HasMeld) {
        int sum = 0;
        for (int32_t c : std::as_const(lay))
            sum += Points(c);
        if (!m_table || !MeldCheck::Reaches(sum, m_table->PtP()))
            return;
        HasMeld = true;
    }

    // A card the hand lacks leaves wilds and is reported; the others are laid when they play.
    QVector<int32_t> hand = AutoHand;
    QVector<int32_t> found;
    for (int k = 0; k < lay.size(); ++k) {
        const int32_t c = wilds.takeLast();
        if (hand.removeOne(c))
            found.append(c);
        else
            MissingCard(QStringLiteral("WildBook"));
    }
    // The cards that were found are checked again, because dropping a missing card may change what
    // the pile accepts.
    if (found.isEmpty() || !Takes(0, found))
        return;
    for (const int32_t c : std::as_const(found)) {
        TakeFromHand(c);
        ++AutoWildCount[0];
    }
    Queue(Line::Book(uName, 0, found));
}

void AutoStrategy::PlayWildsOnDirty(QVector<int32_t>& wilds)
{
    // Each pass sends one wild, the last in wilds, to whatever GetDirty picks, and stops at the
    // first refusal. A wild the hand lacks is reported and skipped, and the loop goes on with the
    // next.
    while (!wilds.isEmpty()) {
        const int r = GetDirty();
        if (r < 0)
            return;
        if (!MayLeave(int(AutoHand.size()) - 1))
            return;
        if (!Takes(r, {wilds.last()}))
            return;
        const int32_t c = wilds.takeLast();
        if (!TakeFromHand(c)) {
            MissingCard(QStringLiteral("Wild"));
            continue;
        }
        ++AutoWildCount[r];
        BookTo(r, c);
        // More than six cards on the pile means it has reached seven, and it holds a wild, so it
        // is black.
        if (AutoNaturalCount[r] + AutoWildCount[r] > 6)
            AutoBlack[r] = true;
    }
}

void AutoStrategy::MakeDirtyMelds(QVector<int32_t>& wilds, int lowest)
{
    // Walks ranks from 12 down to lowest. The hand must be allowed to drop three cards before each
    // rank is tried.
    for (int R = 12; R >= lowest; --R) {
        if (wilds.isEmpty() || !MayLeave(int(AutoHand.size()) - 3))
            return;
        QVector<int32_t> pair;
        for (int32_t c : std::as_const(AutoHand))
            if (RankIndex(c) == R)
                pair.append(c);
        // Only an exact pair qualifies; three or more of a rank are left to the natural melds.
        if (pair.size() != 2)
            continue;
        const int r = R - 1;
        if (!Takes(r, {pair[0], pair[1], wilds.last()}))
            continue;
        const int32_t w = wilds.takeLast();
        // The wild has already left wilds when it turns out to be missing, so later ranks use the
        // next one.
        if (!AutoHand.contains(w)) {
            MissingCard(QStringLiteral("Wild"));
            continue;
        }
        ++AutoWildCount[r];
        AutoNaturalCount[r] += 2;
        TakeFromHand(pair[0]);
        TakeFromHand(pair[1]);
        TakeFromHand(w);
        Queue(Line::Book(uName, r, {pair[0], pair[1], w}));
    }
}

// ---- Host lines -----------------------------------------------------------------------

void AutoStrategy::ResetRound()
{
    // uName, PartIdx, Coin, the table and Notices live across rounds and are not touched.
    AutoNaturalCount.fill(0);
    AutoWildCount.fill(0);
    AutoBlack.fill(false);
    AutoRed.fill(false);
    AutoSend.clear();
    AutoHand.clear();
    PartnerBooks.clear();
    HasMeld = false;
    AutoTurn = false;
    HasFoot = false;
    NoGo = false;
}

AutoStrategy::Verdict AutoStrategy::GameLine(const QString& data)
{
    const QStringList fields = data.split(u'|');
    // A seat offered while a round is in play: a robot takes no part in it.
    if (SameText(fields.value(0), QStringLiteral("On")))
        return Verdict::Leave;
    ResetRound();
    // In partner games the table seat maps to the partner's index: seat 1 gives 0, seat 2 gives 3,
    // seat 3 gives 2. Any other seat gives Leave.
    if (m_table && m_table->Partners()) {
        switch (m_table->SeatOf(uName)) {
        case 1: PartIdx = 0; break;
        case 2: PartIdx = 3; break;
        case 3: PartIdx = 2; break;
        default: return Verdict::Leave;
        }
    }
    // Cards are read only when the first field is a number; each field adds its leading number if
    // that is a card.
    if (!fields.isEmpty() && Numeric(fields.first()))
        for (const QString& f : fields) {
            const int32_t c = LeadingNumber(f);
            if (znkGlobals::IsCard(c))
                AutoHand.append(c);
        }
    return Verdict::Stay;
}

void AutoStrategy::BookLine(const QString& data)
{
    // Only lines whose owner matches uName are kept. They wait in PartnerBooks until the next turn
    // line tallies them.
    if (SameText(Line::ReadBook(data).owner, uName))
        PartnerBooks.append(data);
}

void AutoStrategy::NoBoLine(const QString& data)
{
    const Line::NoBookData takeBack = Line::ReadNoBo(data);
    if (!SameText(takeBack.owner, uName))
        return;
    // Only that book's cards come back; the partner's other melds of the turn stand.
    PartnerBooks.removeIf(
        [&takeBack](const QString& entry) { return Line::ReadBook(entry).slot == takeBack.slot; });
}

bool AutoStrategy::TallyPartner()
{
    // An empty list is a success. Any stored line, even one later skipped as invalid, sets
    // HasMeld.
    if (PartnerBooks.isEmpty())
        return true;
    HasMeld = true;
    const bool wildBook = Rules().WildBook() > 0;
    while (!PartnerBooks.isEmpty()) {
        const Line::BookData meld = Line::ReadBook(PartnerBooks.takeFirst());
        if (!meld.valid)
            continue;
        const int slot = meld.slot;
        // A bad slot or card stops the tally and returns false; lines already taken out are not
        // restored.
        if (slot < 0 || slot >= Slots)
            return false;
        for (const int32_t c : meld.cards) {
            if (!znkGlobals::IsCard(c))
                return false;
            if (znkGlobals::IsWild(c))
                ++AutoWildCount[slot];
            else
                ++AutoNaturalCount[slot];
        }
        // With wild books on, seven or more cards in slot 0 that include a wild are not marked
        // black, because there they form the wild book.
        if (AutoNaturalCount[slot] + AutoWildCount[slot] >= 7) {
            if (AutoWildCount[slot] == 0)
                AutoRed[slot] = true;
            else if (slot > 0 || !wildBook)
                AutoBlack[slot] = true;
        }
    }
    return true;
}

AutoStrategy::Verdict AutoStrategy::TurnLine(const QString& data)
{
    // Runs on every turn line, whoever's turn it is, so partner books are in the tally before the
    // robot plans.
    if (!TallyPartner())
        return Verdict::Leave;
    if (!SameText(data, uName))
        return Verdict::Stay;
    AutoTurn = true;
    OpenTurn();
    return Verdict::Stay;
}

void AutoStrategy::OpenTurn()
{
    // n is the smallest pile the robot will pick up. Discards() of 1 gives 3, 0 gives 2, which
    // never picks up, and 7 or more gives a value above 8 that falls back to 3.
    int n = Rules().Discards() + 2;
    if (n > 8)
        n = 3;
    const QVector<int32_t> empty;
    const QVector<int32_t>& pile = m_table ? m_table->Discards() : empty;

    QVector<int32_t> naturals;
    // The robot picks up only when it has melded, and only when the top card's rank is natural;
    // rank 1 also needs Threes() to be 0.
    bool take = HasMeld && n > 2 && pile.size() >= n;
    int R = 0;
    int32_t top = 0;
    if (take) {
        top = pile.last();
        R = RankIndex(top);
        take = R >= 1 && R <= 12 && (R != 1 || Rules().Threes() == 0);
    }
    if (take) {
        for (int32_t c : std::as_const(AutoHand))
            if (RankIndex(c) == R)
                naturals.append(c);
        // At least two matching naturals, a pile that accepts them with the top card, and a coin
        // reading 0 are all needed; any failure draws instead.
        take = naturals.size() >= 2 && Takes(R - 1, naturals + QVector<int32_t>{top}) && Toss() == 0;
    }
    if (!take) {
        Queue(Line::Draw());
        return;
    }

    const int slot = R - 1;
    for (int32_t c : std::as_const(naturals))
        TakeFromHand(c);
    // Every matching natural in the hand goes down, so 3 in the hand add 4 with the top card.
    AutoNaturalCount[slot] += int(naturals.size()) + 1;
    MarkIfComplete(slot);
    Queue(Line::PickUp(uName, slot, naturals, top));
}

void AutoStrategy::DealLine(const QString& data)
{
    for (const QString& f : data.split(u'|')) {
        const int32_t c = LeadingNumber(f);
        if (znkGlobals::IsCard(c))
            AutoHand.append(c);
    }
    // Any line mentioning Foot marks the foot as taken.
    if (ContainsText(data, QStringLiteral("Foot")))
        HasFoot = true;
    // Only a deal on the robot's own turn starts a planning pass.
    if (AutoTurn)
        Plan();
}

// ---- The planning pass ----------------------------------------------------------------

void AutoStrategy::Plan()
{
    Deal d;
    // With Threes() at 0, rank 1 is a natural meld rank; otherwise plans start at rank 2.
    d.LowRank = Rules().Threes() == 0 ? 1 : 2;
    d.WildBooksOn = Rules().WildBook() > 0;
    Candidates(d);
    if (!HasMeld)
        InitialMeld(d);
    if (HasMeld) {
        LayMelds(d);
        // A pass that has just made the initial meld only lays melds and then discards.
        if (!d.InitialNow) {
            LayOffs();
            WildStage(d);
            if (FootGate())
                PlayOut(d);
        }
    }
    Closing(d);
}

void AutoStrategy::Candidates(Deal& d)
{
    // Ranks 14 and 13 are gathered into WildList. A natural rank with three or more cards becomes
    // an entry "slot|card|card|...", with slot equal to rank minus 1, and its points go to
    // MeldPoints.
    for (int i = 14; i >= d.LowRank; --i) {
        int count = 0;
        int points = 0;
        QString text;
        for (int32_t c : std::as_const(AutoHand)) {
            if (RankIndex(c) != i)
                continue;
            if (i >= 13) {
                d.WildList.append(c);
            } else {
                ++count;
                points += Points(c);
                text += u'|' + Num(c);
            }
        }
        if (i <= 12 && count >= 3) {
            d.MeldList.append(Num(i - 1) + text);
            d.MeldPoints += points;
        }
        // WildList stays sorted ascending, so takeLast in later phases always takes its highest
        // value.
        std::sort(d.WildList.begin(), d.WildList.end());
    }
}

void AutoStrategy::InitialMeld(Deal& d)
{
    const int ptp = m_table ? m_table->PtP() : 0;
    // Pairs are filled out with wilds only while the points fall short and the meld list holds
    // more than RedBooks()+1 entries.
    if (!MeldCheck::Reaches(d.MeldPoints, ptp) && Rules().RedBooks() < d.MeldList.size() - 1) {
        for (int i = 12; i >= d.LowRank; --i) {
            if (d.WildList.isEmpty())
                break;
            int count = 0;
            int points = 0;
            QString text;
            for (int32_t c : std::as_const(AutoHand))
                if (RankIndex(c) == i) {
                    ++count;
                    points += Points(c);
                    text += u'|' + Num(c);
                }
            // Each pair takes the highest remaining wild, and that wild leaves WildList so no
            // later phase reuses it.
            if (count == 2) {
                const int32_t w = d.WildList.takeLast();
                d.MeldList.append(Num(i - 1) + text + u'|' + Num(w));
                d.MeldPoints += points + Points(w);
            }
        }
    }
    // The opening needs both enough points and at least two melds. Short of that, HasMeld stays
    // false and Plan goes straight to Closing.
    if (MeldCheck::Reaches(d.MeldPoints, ptp) && d.MeldList.size() >= 2) {
        HasMeld = true;
        d.InitialNow = true;
    }
}

void AutoStrategy::LayMelds(Deal& d)
{
    for (const QString& entry : std::as_const(d.MeldList)) {
        const QStringList fields = entry.split(u'|');
        const int cards = int(fields.size()) - 1;
        // A meld the hand may not drop ends the whole pass, while a refused meld only skips to the
        // next.
        if (!MayLeave(int(AutoHand.size()) - cards))
            return;
        // The first card's slot is where the entry's wilds are counted.
        const int first = SlotOf(LeadingNumber(fields.value(1)));
        QVector<int32_t> laid;
        for (int i = 1; i < fields.size(); ++i)
            laid.append(LeadingNumber(fields[i]));
        if (!Takes(first, laid))
            continue;
        for (int i = 1; i < fields.size(); ++i) {
            // A card not found in the hand is skipped in the tally, but it is still sent in the
            // line built from laid.
            const int k = int(AutoHand.indexOf(LeadingNumber(fields[i])));
            if (k < 0)
                continue;
            int r = SlotOf(AutoHand[k]);
            if (r > 11) {
                r = first;
                ++AutoWildCount[r];
            } else {
                ++AutoNaturalCount[r];
            }
            MarkIfComplete(r);
            AutoHand.removeAt(k);
        }
        Queue(Line::Book(uName, LeadingNumber(fields.value(0)), laid));
    }
}

void AutoStrategy::LayOffs()
{
    // Walking from the back keeps removeAt from shifting positions not yet visited.
    for (int p = int(AutoHand.size()) - 1; p >= 0; --p) {
        if (!MayLeave(int(AutoHand.size()) - 1))
            return;
        const int32_t c = AutoHand[p];
        const int r = SlotOf(c);
        // Only naturals lay off, and only onto piles already holding two or more naturals.
        if (r >= 12 || AutoNaturalCount[r] < 2 || !Takes(r, {c}))
            continue;
        ++AutoNaturalCount[r];
        BookTo(r, c);
        MarkIfComplete(r);
        AutoHand.removeAt(p);
    }
}

void AutoStrategy::WildStage(Deal& d)
{
    // black is one more than the number of black books required.
    const int black = Rules().BlackBooks() + 1;
    if (!d.WildList.isEmpty() && d.WildBooksOn) {
        const int w0 = AutoWildCount[0];
        const int n = int(d.WildList.size());
        // A wild book is tried first when slot 0 is empty and three wilds are on hand, or when the
        // wilds bring it to seven.
        if ((w0 == 0 && n >= 3) || (w0 < 7 && w0 + n >= 7))
            PlayWildBook(d.WildList, true);
        // Wilds go to dirty piles when the wild book is done, or when it is unstarted with too few
        // wilds and the coin reads 0, or when there are fewer dirty piles than black.
        if (AutoWildCount[0] > 6)
            d.WildsToDirty = true;
        else if (AutoWildCount[0] == 0 && d.WildList.size() < 3 && Toss() == 0)
            d.WildsToDirty = true;
        else if (DirtyCount(d.LowRank) < black)
            d.WildsToDirty = true;
        // A dirty pile one card short gets wilds in any case.
        if (CanBlackBook(d.LowRank))
            PlayWildsOnDirty(d.WildList);
    }
    if (!d.WildBooksOn || d.WildsToDirty) {
        PlayWildsOnDirty(d.WildList);
        MakeDirtyMelds(d.WildList, d.LowRank);
    }
    // Whatever wilds remain try the wild book, stopping at seven while dirty piles are still short
    // of black.
    if (d.WildBooksOn)
        PlayWildBook(d.WildList, DirtyCount(d.LowRank) < black);
}

bool AutoStrategy::FootGate() const
{
    // Outside partner games, or before the foot, the play-out phase is always allowed.
    if (!m_table || !m_table->Partners() || !HasFoot)
        return true;
    return PartnerMayGoOut();
}

void AutoStrategy::PlayOut(Deal& d)
{
    const int count = int(AutoHand.size());
    // The finishing plays only run with one or two cards in hand.
    if (count != 1 && count != 2)
        return;
    CompleteMissingBook(d);
    LastCard(d);
    RemainingWilds(d);
}

bool AutoStrategy::CompleteMissingBook(Deal& d)
{
    for (int p = int(AutoHand.size()) - 1; p >= 0; --p) {
        const int32_t c = AutoHand[p];
        const int s = SlotOf(c);
        // The natural is laid only when it would finish the one missing book. The slot is marked
        // in trial; the mark is undone unless both book counts are then met, and a mark that
        // completes them stays.
        if (s <= 11) {
            if (RedB() && BlackB())
                continue;
            std::array<bool, Slots>* flags = nullptr;
            const int w = AutoWildCount[s], n = AutoNaturalCount[s];
            if (BlackB() && !RedB() && w == 0 && n == 6)
                flags = &AutoRed;
            else if (RedB() && !BlackB() && ((w == 2 && n == 4) || (w == 1 && n == 5)))
                flags = &AutoBlack;
            if (flags && !Takes(s, {c}))
                flags = nullptr;
            if (flags) {
                (*flags)[s] = true;
                if (!(RedB() && BlackB()))
                    (*flags)[s] = false;
            }
            if (RedB() && BlackB()) {
                BookTo(s, c);
                AutoHand.removeAt(p);
                ++AutoNaturalCount[s];
            }
            continue;
        }
        // A wild is only tried as the missing black book, when red is met and black is not.
        if (!(RedB() && !BlackB()))
            continue;
        int t = -1;
        for (int k = Slots - 1; k >= 0 && t < 0; --k)
            if ((AutoWildCount[k] == 2 && AutoNaturalCount[k] == 4) ||
                (AutoWildCount[k] == 1 && AutoNaturalCount[k] == 5))
                t = k;
        // A clean pile of six is made black only after the foot, or on a coin of 0.
        if (t < 0 && (HasFoot || Toss() == 0))
            for (int k = Slots - 1; k >= 0 && t < 0; --k)
                if (AutoWildCount[k] == 0 && AutoNaturalCount[k] == 6)
                    t = k;
        if (t < 0 || !Takes(t, {c}))
            continue;
        AutoBlack[t] = true;
        if (RedB() && BlackB()) {
            BookTo(t, c);
            d.WildList.removeOne(c);
            AutoHand.removeAt(p);
            ++AutoWildCount[t];
        } else {
            AutoBlack[t] = false;
        }
        // Returns after the first wild with an accepted target, whether or not that card was
        // played.
        return true;
    }
    return false;
}

void AutoStrategy::LastCard(Deal& d)
{
    if (!RedB() || !BlackB() || AutoHand.size() != 1)
        return;
    const int32_t c = AutoHand[0];
    const int s = SlotOf(c);
    if (s <= 11) {
        if (AutoNaturalCount[s] < 2 || !Takes(s, {c}))
            return;
        BookTo(s, c);
        AutoHand.removeAt(0);
        // Counted like every other play, so later plays of the round see the pile as it is.
        ++AutoNaturalCount[s];
        MarkIfComplete(s);
        return;
    }
    // Slot 0 takes the last wild only as the seventh card of the wild book; otherwise the wild
    // goes to a dirty pile.
    const bool wildBook = d.WildBooksOn && AutoWildCount[0] == 6;
    const int t = wildBook ? 0 : GetDirty();
    if (t < 0 || !Takes(t, {c}))
        return;
    BookTo(t, c);
    AutoHand.removeAt(0);
    d.WildList.removeOne(c);
    ++AutoWildCount[t];
    if (!wildBook && AutoNaturalCount[t] + AutoWildCount[t] >= 7)
        AutoBlack[t] = true;
}

void AutoStrategy::RemainingWilds(Deal& d)
{
    const int count = int(AutoHand.size());
    if ((count != 1 && count != 2) || d.WildList.isEmpty())
        return;
    // Before the foot, clean piles beyond RedBooks()+1 may be dirtied. Example: RedBooks() at 1
    // and three clean piles allow it.
    const bool spareClean = !HasFoot && CleanCount() > Rules().RedBooks() + 1;
    if (!(RedB() && BlackB()) && !spareClean)
        return;
    for (int p = count - 1; p >= 0; --p) {
        const int32_t c = AutoHand[p];
        if (Natural(c))
            continue;
        // Each wild re-runs GetClean, so a second wild sees the first one's pile as dirty.
        const int t = GetClean(spareClean);
        if (t < 0 || !Takes(t, {c}))
            continue;
        BookTo(t, c);
        d.WildList.removeOne(c);
        AutoHand.removeAt(p);
        ++AutoWildCount[t];
        if (AutoNaturalCount[t] + AutoWildCount[t] >= 7)
            AutoBlack[t] = true;
    }
}

int AutoStrategy::ChooseDiscard(const Deal& d) const
{
    // The hand is sorted ascending before this runs. With threes on and a rank 1 card lowest, the
    // first odd-valued card among the rank 1 cards goes, or the lowest card if none is odd.
    if (d.LowRank == 2 && RankIndex(AutoHand[0]) == 1) {
        for (int p = 0; p < AutoHand.size() && RankIndex(AutoHand[p]) == 1; ++p)
            if (AutoHand[p] % 2 == 1)
                return p;
        return 0;
    }
    const int wilds = int(d.WildList.size());
    // Without wild books, a hand holding three or more wilds and more wilds than naturals throws
    // away its lowest wild.
    if (!d.WildBooksOn && wilds >= 3 && AutoHand.size() - wilds < wilds)
        return int(AutoHand.indexOf(d.WildList.first()));
    // Otherwise it throws the lowest single natural whose pile is still empty, and failing that
    // the lowest card.
    for (int r = d.LowRank; r <= 12; ++r) {
        int n = 0, at = -1;
        for (int p = 0; p < AutoHand.size(); ++p)
            if (RankIndex(AutoHand[p]) == r) {
                if (n++ == 0)
                    at = p;
            }
        if (n == 1 && AutoNaturalCount[r - 1] == 0)
            return at;
    }
    return 0;
}

void AutoStrategy::Closing(Deal& d)
{
    if (d.WildBooksOn && !d.InitialNow)
        PlayWildBook(d.WildList, DirtyCount(d.LowRank) < Rules().BlackBooks() + 1);

    // An empty hand ends the turn here: going out with the foot and both book counts met, a notice
    // with the foot alone, and nothing before the foot.
    if (AutoHand.isEmpty()) {
        if (HasFoot && RedB() && BlackB())
            Queue(Line::GoOut());
        else if (HasFoot)
            Notices.append(QStringLiteral("*") + uName + QStringLiteral(" has no card to discard"));
        return;
    }

    // The last card of the foot goes only out, as at the table; the turn then stays open.
    if (!MeldCheck::MayDiscard(int32_t(AutoHand.size()), !HasFoot, RedB() && BlackB())) {
        Notices.append(QStringLiteral("*") + uName + QStringLiteral(" may not discard its last card without the books to go out"));
        return;
    }
    // AutoTurn is cleared only once a discard is certain, so a turn stopped above stays open.
    AutoTurn = false;
    std::sort(AutoHand.begin(), AutoHand.end());
    // ChooseDiscard can return -1 when its wild is not in the hand; that falls back to the first
    // card.
    int p = ChooseDiscard(d);
    if (p < 0)
        p = 0;
    // MeldCheck decides from the hand size and foot whether this discard is the one that goes out.
    const bool goesOut = MeldCheck::DiscardGoesOut(int32_t(AutoHand.size()), !HasFoot);
    const int32_t card = AutoHand.takeAt(p);
    Queue(goesOut ? Line::DiscardOut(card) : Line::Discard(card));
}

// ---- Partner chat ---------------------------------------------------------------------

AutoStrategy::ChatAnswer AutoStrategy::ChatLine(const QString& data)
{
    ChatAnswer a;
    // Only partner games and lines shaped "[sender]message" are answered; otherwise the answer
    // stays empty.
    if (!m_table || !m_table->Partners() || !data.contains(u'[') || !data.contains(u']'))
        return a;
    const QString head = data.section(u']', 0, 0);
    const QString sender = head.section(u'[', 1, 1);
    // The message runs up to the next ']', so text after it is dropped.
    const QString message = data.section(u']', 1, 1);
    if (!SameText(sender, m_table->SeatLabel(PartIdx)))
        return a;

    auto has = [&message](const char* text) {
        return ContainsText(message, QString::fromLatin1(text));
    };
    // Speech and the cowbell flag come only from the robot at partner index 0 with sound on.
    const bool effects = PartIdx == 0 && m_table->SoundOn();

    if (has("Somebody set up us the bomb")) {
        a.line = Line::Chat(QStringLiteral("All your Book are belong to us!"));
        if (effects)
            a.speech = QStringLiteral("All your base are belong to us!");
        return a;
    }
    if (has("All your base are belong to us")) {
        a.line = Line::Chat(QStringLiteral("Somebody set up us the Foot!"));
        if (effects)
            a.speech = QStringLiteral("Somebody set up us the bomb!");
        return a;
    }
    // The two call-and-response lines above need no address. Everything else must mention bot,
    // auto, partner or the robot's name and must not contain "your".
    const bool addressed = !has("your") && (has("bot") || has("auto") || has("partner") ||
                                            ContainsText(message, uName));
    if (!addressed)
        return a;
    if (has("more") && has("cowbell")) {
        a.line = Line::Chat(QStringLiteral("Ok, I'll really try to explore the board this time."));
        a.cowbell = effects;
    } else if (has("open the pod bay door")) {
        a.line = Line::Chat(QStringLiteral("I'm sorry ") + sender + QStringLiteral(", I'm afraid I can't do that."));
    } else if (has("out") && m_table->RoundOn()) {
        if (has("not") || has("dont") || has("don't") || has("stop")) {
            a.line = NoGo ? Line::Chat(QStringLiteral("Ok")) : Line::Chat(QStringLiteral("Ok, I will not go out."));
            NoGo = true;
        } else if (has("go")) {
            a.line = NoGo ? Line::Chat(QStringLiteral("Ok, I will try to go out.")) : Line::Chat(QStringLiteral("Ok"));
            NoGo = false;
        }
    } else if (has("stupid") || has("dumb") || has("idiot") || has("suck") || has("hate")) {
        a.line = Line::Chat(QStringLiteral("Sorry."));
    } else if (has("great") || has("good") || has("wtg") || has("nice")) {
        a.line = Line::Chat(QStringLiteral("Thanks!"));
    } else if (has("thank")) {
        a.line = Line::Chat(QStringLiteral("You're welcome."));
    } else if (has("crazy")) {
        a.line = Line::Chat(QStringLiteral("You know it!"));
    } else if (has("love")) {
        a.line = Line::Chat(QStringLiteral("What is this 'Love' you speak of?"));
    }
    return a;
}
