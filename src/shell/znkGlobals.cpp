/*
 * Helpers over the shared table state: rule captions from RuleTable, parsing of wire fields, card
 * ranks and points, the stock's shuffle and deal, and state resets. Card values 1..54 fall into
 * ranks in groups of four, with 49..54 wild. CardPoints reads the Threes rule's caption through
 * RuleItemText and LeadingNumber. Errors reach the chat pane only through the Table hook and are
 * dropped while it is null.
 */
#include "shell/znkGlobals.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "shell/PlayerName.h"
#include "shell/TableHooks.h"

namespace znkGlobals {

// Rows follow OptionIndex order, and RuleItemText indexes them by option, then by choice within
// items.
const std::array<RuleInfo, RuleCount> RuleTable = {{
    {"DecksOption", "Decks", "DecksPref", {"Players", "Players +1", "Players x2"}},
    {"rPointsOption", "Rounds", "rPointsPref", {"50/90/120/150", "50/100/150/200"}},
    {"bPointsOption", "Books", "bPointsPref", {"300/500", "500/1000"}},
    {"ThreesOption", "Threes", "ThreesPref", {"Play", "0/100", "0/300", "0/500", "5/100", "5/300", "5/500"}},
    {"DiscardOption", "Discards", "DiscardPref",
     {"No Draw", "Draw 3", "Draw 4", "Draw 5", "Draw 6", "Draw 7", "Draw 8", "Draw All"}},
    {"BlackOption", "BlackBooks", "BlackPref", {"1", "2", "3", "4"}},
    {"RedOption", "RedBooks", "RedPref", {"1", "2", "3", "4"}},
    {"WildOption", "WildBook", "WildPref", {"No", "1500", "2000"}},
    {"MaxOption", "Players", "MaxPref", {"2", "3", "4", "Partners"}},
    {"JoinOption", "Joins", "JoinPref", {"before Start", "after Round", "after Game"}},
    {"SpeedOption", "AutoSpeed", "SpeedPref", {"Decaffinated", "Mountain Blend", "Expresso"}},
}};

namespace {
RandomGen& ShuffleRandom()
{
    // One generator serves every shuffle, and SeedShuffle reseeds this same object.
    static RandomGen gen;   // seeded from the system's entropy
    return gen;
}

} // namespace

QString RuleItemText(int option, int choice)
{
    if (option < 0 || option >= RuleCount)
        return {};
    const auto& items = RuleTable[option].items;
    // Out-of-range choices give an empty string; for example, ThreesRule with choice 7 is past its
    // seven items.
    if (choice < 0 || choice >= items.size())
        return {};
    return QString::fromLatin1(items[choice]);
}

bool SameText(const QString& a, const QString& b)
{
    return PlayerName::Same(a, b);
}

bool ContainsText(const QString& haystack, const QString& needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

int32_t LeadingNumber(const QString& field)
{
    int i = 0;
    const int n = int(field.size());
    // Leading spaces and tabs are skipped before the optional sign.
    while (i < n && (field[i] == u' ' || field[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (field[i] == u'-' || field[i] == u'+')) {
        negative = field[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    bool any = false;
    for (; i < n && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        any = true;
        // Once past the int32 maximum, further digits are ignored, so the int64 cannot overflow
        // and the clamp saturates it: "99999999999" gives 2147483647 and "-99999999999" gives
        // -2147483648.
        if (value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (field[i].unicode() - u'0');
    }
    // No digits, as in "abc", "" or "-", gives 0.
    if (!any)
        return 0;
    if (negative)
        value = -value;
    // Saturate: a huge number from the wire must not wrap into a plausible one.
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max());
    return int32_t(value);
}

void ErrorProcessing(const QString& operation)
{
    if (Table)
        Table->ChatAdd(QStringLiteral("*Error processing '") + operation + QStringLiteral("' command"));
}

bool PrivateIP(const QString& address)
{
    const QStringList fields = address.split(u'.');
    const int a = LeadingNumber(fields.value(0));
    const int b = LeadingNumber(fields.value(1));
    if (a == 10)
        return true;
    if (a == 172 && b >= 16 && b <= 31)
        return true;
    if (a == 192 && b == 168)
        return true;
    // Of the loopback addresses, only this exact text counts.
    return address == QLatin1String("127.0.0.1");
}

QString GetVersion(int major, int minor, int fix)
{
    // The parts are joined without separators, and fix appears only when it is at least 1: 3,1,0
    // gives "31" and 3,1,2 gives "312".
    QString text = QString::number(major) + QString::number(minor);
    if (fix >= 1)
        text += QString::number(fix);
    return text;
}

QString GetVersion()
{
    return GetVersion(ZNK_VERSION_MAJOR, ZNK_VERSION_MINOR, ZNK_VERSION_FIX);
}

int32_t PlayerCount()
{
    return int32_t(std::count_if(PlayerList.begin(), PlayerList.end(),
                                 [](const QString& n) { return !n.isEmpty(); }));
}

QString GetTeam(int seat)
{
    // Only seats 0..3 in partnership games have a team: seats 0 and 1 are TeamA, seats 2 and 3 are
    // TeamB.
    if (!Partners || seat < 0 || seat > 3)
        return {};
    return seat < 2 ? QStringLiteral("TeamA") : QStringLiteral("TeamB");
}

int32_t RankIndex(int32_t value)
{
    if (value < 1)
        return 0;
    // Fours share a rank: values 1..4 give 1, 5..8 give 2, 49..52 give 13, and 53 and 54 give 14.
    return (value + 3) / 4;
}

bool IsCard(int32_t value)
{
    return value >= 1 && value <= 54;
}

bool IsWild(int32_t value)
{
    return IsCard(value) && value > 48;
}

int32_t CardPoints(int32_t value)
{
    return CardPoints(Options, value);
}

int32_t CardPoints(const RuleCells& rules, int32_t value)
{
    // Only real cards count; 55 and 56 would otherwise pass as jokers.
    if (!IsCard(value))
        return 0;
    const int r = RankIndex(value);
    if (r == 1) {
        // Choice 0 ("Play") prices threes at 5; any other choice takes its points from the
        // caption.
        const int k = rules.Threes();
        if (k == 0)
            return 5;
        const QStringList parts = RuleItemText(ThreesRule, k).split(u'/');
        const bool black = (value % 2) == 0;
        // With choice 2, "0/300", even values take the first part and odd values the second, so
        // value 2 scores 0 and value 3 scores 300.
        return LeadingNumber(parts.value(black ? 0 : 1));
    }
    // Ranks 2..5 score 5, 6..11 score 10, 12..13 (values up to 52) score 20, and rank 14 scores
    // 50.
    if (r <= 5)
        return 5;
    if (r <= 11)
        return 10;
    if (r <= 13)
        return 20;
    return 50;
}

void ShuffleStock()
{
    std::shuffle(RndDeck.begin(), RndDeck.end(), ShuffleRandom().Engine());
}

int32_t DealCard()
{
    // An empty stock gives no card rather than failing.
    if (RndDeck.isEmpty())
        return 0;
    // Cards are dealt from the end of RndDeck.
    return RndDeck.takeLast();
}

void SeedShuffle(uint64_t seed)
{
    ShuffleRandom().Seed(seed);
}

void NewTable()
{
    // Assigning into the same object keeps every reference alias in the header bound to the fresh
    // fields.
    CurrentTable = TableState{};
}

void ResetGameState()
{
    GameOn = false;
    RoundOn = false;
    PlayDiscard = false;
    PileAsked = false;
    PileJustTaken = false;
    TurnIdx = 0;
    StartIdx = 0;
    RoundIdx = 0;
    DisCount = 0;
    WhoTurn.clear();
    Scores.clear();
    Discards.clear();
}

} // namespace znkGlobals
