/*
 * Builds every line of the game protocol as text and reads the host's and the player's lines back
 * into fields. A command is its Head string followed by fields joined with '|', and several lines
 * sent together are joined with '\r'. The builders and readers come in matching pairs: Pref writes
 * the seven fields ReadPref demands, GameOn writes the "On|name" that ReadGameKind and GameOnName
 * split, and Usr3 puts the password sixth, where ReadUsr3 looks for it. Readers go through
 * LineFields with fields counted from 1, and a line whose field count does not fit gives nullopt
 * or a false validity flag.
 */
#include "protocol/GameLine.h"

#include "protocol/LineCodec.h"
#include "protocol/LineFields.h"
#include "shell/znkGlobals.h"

namespace {

// Decimal text of a number, as in N(-3) giving "-3".
QString N(int32_t n)
{
    return QString::number(n);
}

// Joins two fields with a single bar, as in Bar("Ann", "2") giving "Ann|2"; nesting two calls
// gives three fields.
QString Bar(const QString& a, const QString& b)
{
    return a + u'|' + b;
}

} // namespace

GameLine::Kind GameLine::ReadKind(const QString& head)
{
    // Built once and holding references to the Head strings rather than copies; the search takes
    // the first match, and a head matching none gives Kind::Unknown.
    static const struct
    {
        const QString& head;
        Kind kind;
    } heads[] = {
        {Head::Turn, Kind::Turn}, {Head::NoMo, Kind::NoMo}, {Head::Chat, Kind::Chat},
        {Head::Pref, Kind::Pref}, {Head::RBWP, Kind::RBWP}, {Head::Scor, Kind::Scor},
        {Head::Wnrs, Kind::Wnrs}, {Head::Host, Kind::Host}, {Head::Game, Kind::Game},
        {Head::Deal, Kind::Deal}, {Head::NoFo, Kind::NoFo}, {Head::SoFo, Kind::SoFo},
        {Head::Foot, Kind::Foot}, {Head::OhFo, Kind::OhFo}, {Head::Book, Kind::Book},
        {Head::NoBo, Kind::NoBo}, {Head::Undo, Kind::Undo}, {Head::DisC, Kind::DisC},
        {Head::AddP, Kind::AddP}, {Head::RemP, Kind::RemP}, {Head::Usr2, Kind::Usr2},
        {Head::Usr3, Kind::Usr3}, {Head::Prxy, Kind::Prxy}, {Head::Draw, Kind::Draw},
    };
    for (const auto& h : heads)
        if (znkGlobals::SameText(head, h.head))
            return h.kind;
    return Kind::Unknown;
}

// The separator goes only between lines, so {"a", "b"} gives "a\rb" with no trailing '\r'.
QString GameLine::Lines(const QStringList& lines)
{
    return lines.join(u'\r');
}

// An empty list gives an empty string, with no bar.
QString GameLine::CardList(const Cards& cards)
{
    QStringList parts;
    parts.reserve(cards.size());
    for (const int32_t c : cards)
        parts.append(N(c));
    return parts.join(u'|');
}

// ---- Host to player ----

QString GameLine::Turn(const QString& name) { return Head::Turn + name; }
// The round-closed chat text rides as this line's data.
QString GameLine::NoMo() { return Head::NoMo + RoundClosed(); }
QString GameLine::Chat(const QString& text) { return Head::Chat + text; }

// The five choices, then the round, then the points: seven fields, the exact count ReadPref
// accepts.
QString GameLine::Pref(const std::array<QString, 5>& choices, int32_t round, int32_t ptp)
{
    QStringList fields(choices.begin(), choices.end());
    fields << N(round) << N(ptp);
    return Head::Pref + fields.join(u'|');
}

// ReadRBWP takes any fourth field above 0 as partners, so "1" and "0" read back as sent.
QString GameLine::RBWP(int32_t black, int32_t red, int32_t wild, bool partners)
{
    return Head::RBWP + QStringList{N(black), N(red), N(wild), partners ? "1" : "0"}.join(u'|');
}

QString GameLine::Scor(const QString& name, const QString& scoreText)
{
    return Head::Scor + Bar(name, scoreText);
}

// A total of 350 gives "Score[350]".
QString GameLine::ScoreText(int32_t total) { return QStringLiteral("Score[") + N(total) + u']'; }
QString GameLine::WaitingToJoin() { return QStringLiteral("[Waiting to Join]"); }
QString GameLine::Wnrs(const QString& name) { return Head::Wnrs + name; }

QString GameLine::Host(const QString& name, const QString& status)
{
    return Head::Host + Bar(name, status);
}

QString GameLine::GameDeal(const Cards& hand) { return Head::Game + CardList(hand); }
QString GameLine::GameStart() { return Head::Game + QStringLiteral("Start"); }
QString GameLine::GameStop() { return Head::Game + QStringLiteral("Stop"); }
// The name on turn is the second field, so a name such as "Stopwatch" never stands in the first
// field that ReadGameKind judges.
QString GameLine::GameOn(const QString& nameOnTurn) { return Head::Game + QStringLiteral("On|") + nameOnTurn; }
QString GameLine::Deal(const Cards& cards) { return Head::Deal + CardList(cards); }

// IsFootDeal finds "Foot" anywhere in the data, so this marker is what sets a foot deal apart from
// a plain one.
QString GameLine::DealFoot(const Cards& foot)
{
    return Head::Deal + Bar(QStringLiteral("Foot"), CardList(foot));
}

QString GameLine::NoFo(const QString& name) { return Head::NoFo + name; }
QString GameLine::SoFo(const QString& name) { return Head::SoFo + name; }
QString GameLine::Foot(const Cards& foot) { return Head::Foot + CardList(foot); }

QString GameLine::OhFo(const QString& name, const Cards& foot)
{
    return Head::OhFo + Bar(name, CardList(foot));
}

// Owner, slot, then the cards, which ReadBook takes from the third field on.
QString GameLine::Book(const QString& owner, int32_t slot, const Cards& cards)
{
    return Head::Book + Bar(Bar(owner, N(slot)), CardList(cards));
}

QString GameLine::NoBo(const QString& owner, int32_t slot) { return Head::NoBo + Bar(owner, N(slot)); }

QString GameLine::Undo(const QString& owner, int32_t slot, int32_t mark)
{
    return Head::Undo + Bar(Bar(owner, N(slot)), N(mark));
}

// The pile state comes first and the count second; for example, PileTaken(12) with a count of 5
// gives "12Play|5".
QString GameLine::DisC(const QString& pileState, int32_t count)
{
    return Head::DisC + Bar(pileState, N(count));
}

QString GameLine::PileTop(int32_t card) { return N(card); }
QString GameLine::PileTaken(int32_t newTop) { return N(newTop) + QStringLiteral("Play"); }
QString GameLine::PileTakenEmpty() { return QStringLiteral("Play"); }
QString GameLine::PileOut() { return QStringLiteral("Out"); }
QString GameLine::PileToStock() { return QStringLiteral("0"); }
QString GameLine::AddP(const QString& name) { return Head::AddP + name; }
QString GameLine::RemP(const QString& name) { return Head::RemP + name; }
QString GameLine::Hold() { return QStringLiteral("[Hold]"); }
// Seat 2 gives "[Hold2]".
QString GameLine::Hold(int32_t seat) { return QStringLiteral("[Hold") + N(seat) + u']'; }

// ---- Player to host ----

QString GameLine::Usr2(const QString& name) { return Head::Usr2 + name; }

// ASCII passes through unchanged, and any other character goes through AsciiEquivalent when that
// returns a letter. Five letters become two letters each, and all other characters are dropped, so
// the result can be shorter than the name.
QString GameLine::AsciiName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        const uint u = c.unicode();
        if (u < 128) {
            out += c;
            continue;
        }
        if (const char plain = LineCodec::AsciiEquivalent(u)) {
            out += QLatin1Char(plain);
            continue;
        }
        // The letters no single ASCII letter stands for; anything else is left out.
        switch (u) {
        case 0xC6: out += QLatin1String("AE"); break;
        case 0xE6: out += QLatin1String("ae"); break;
        case 0xDE: out += QLatin1String("Th"); break;
        case 0xFE: out += QLatin1String("th"); break;
        case 0xDF: out += QLatin1String("ss"); break;
        default: break;
        }
    }
    return out;
}

// Both the name as typed and its ASCII form must pass GoodName, so a name whose ASCII form
// GoodName refuses is not joinable.
bool GameLine::Joinable(const QString& name)
{
    return znkGlobals::GoodName(name) && znkGlobals::GoodName(AsciiName(name));
}

// The fourth and fifth fields stay empty; a password, even an empty one, makes a sixth field, and
// ReadUsr3 reads a password only when there are at least six.
QString GameLine::Usr3(const QString& name, const QString& stamp, const QString& version,
                       const std::optional<QString>& password)
{
    QStringList fields{name, stamp, version, QString(), QString()};
    if (password)
        fields << *password;
    return Head::Usr3 + fields.join(u'|');
}

QString GameLine::Prxy(const QString& stamp, const QString& letter)
{
    return Head::Prxy + Bar(stamp, letter);
}

QString GameLine::Draw() { return Head::Draw; }

// The pile's top card is appended after the cards from the hand, so ReadPickUp finds it as the
// last field.
QString GameLine::PickUp(const QString& owner, int32_t slot, const Cards& fromHand, int32_t top)
{
    Cards cards = fromHand;
    cards.append(top);
    return Head::Deal + QStringLiteral("Discards|") + Bar(Bar(owner, N(slot)), CardList(cards));
}

QString GameLine::Discard(int32_t card) { return Head::DisC + N(card); }
// The card number comes first, with "Out" right after it; ReadDiscard takes the leading number and
// looks for "Out" anywhere.
QString GameLine::DiscardOut(int32_t card) { return Head::DisC + N(card) + QStringLiteral("Out"); }
QString GameLine::GoOut() { return Head::DisC + QStringLiteral("Out"); }

// ---- Chat texts ----

QString GameLine::Words(const QString& name, const QString& text) { return u'[' + name + QStringLiteral("] ") + text; }
QString GameLine::Connected() { return QStringLiteral("*Connected"); }
QString GameLine::Welcome(const QString& version) { return QStringLiteral("Welcome to Quillory v") + version; }
QString GameLine::JoinNextGame() { return QStringLiteral("*You will join in the next Game"); }
QString GameLine::JoinNextRound() { return QStringLiteral("*You will join in the next Round"); }

// Round 1 gets the "New Game" wording; Starting(2, 5000) gives "*Starting Round 2 of 4 : 5000
// Points to Play".
QString GameLine::Starting(int32_t round, int32_t ptp)
{
    const QString which = round == 1 ? QStringLiteral("New Game : Round 1 of 4 : ")
                                     : QStringLiteral("Round ") + N(round) + QStringLiteral(" of 4 : ");
    return QStringLiteral("*Starting ") + which + N(ptp) + QStringLiteral(" Points to Play");
}

QString GameLine::BooksToGoOut(int32_t blackChoice, int32_t redChoice)
{
    // The choices are menu indices counted from 0, so BooksToGoOut(1, 0) gives "*2 Black and 1 Red
    // to go Out".
    return u'*' + N(blackChoice + 1) + QStringLiteral(" Black and ") + N(redChoice + 1) + QStringLiteral(" Red to go Out");
}

QString GameLine::ShufflingDecks(int32_t decks) { return QStringLiteral("*Shuffling ") + N(decks) + QStringLiteral(" Decks..."); }

QString GameLine::ShufflingDiscards(int32_t cards)
{
    return QStringLiteral("*Shuffling ") + N(cards) + QStringLiteral(" Discards...");
}

QString GameLine::Penalty(const QString& team, int32_t points)
{
    return u'*' + team + QStringLiteral(" receives Initial Meld penalty of ") + N(points) + QStringLiteral(" Points");
}

QString GameLine::Wins(const QString& names, int32_t points)
{
    return u'*' + names + QStringLiteral(" wins the game with ") + N(points) + QStringLiteral(" points!");
}

QString GameLine::Tie(const QString& names, int32_t points)
{
    return u'*' + names + QStringLiteral(" tie the game with ") + N(points) + QStringLiteral(" points!");
}

QString GameLine::RoundClosed() { return QStringLiteral("*Round Closed - No more cards in Deck"); }

// ---- Refusals ----

QString GameLine::ErrBanned() { return QStringLiteral("Err:*Banned by Host"); }
QString GameLine::ErrGameFull() { return QStringLiteral("Err:*Game Full"); }

QString GameLine::ErrVersion(int major, int minor)
{
    // Major and minor are written with nothing between them, so (3, 1) ends in "v31".
    return QStringLiteral("Err:*This Host requires ZNK v") + N(major) + N(minor);
}

QString GameLine::ErrPrivate() { return QStringLiteral("Err:*Private Game"); }
QString GameLine::ErrInvalidName() { return QStringLiteral("Err:*Invalid player name"); }
QString GameLine::ErrExists() { return QStringLiteral("Err:*Player already exists on this Host"); }

QString GameLine::ErrBooksToGoOut(int32_t blackChoice, int32_t redChoice)
{
    return QStringLiteral("Err:") + BooksToGoOut(blackChoice, redChoice);
}

// ---- Readers ----

std::optional<GameLine::PrefData> GameLine::ReadPref(const QString& data)
{
    const LineFields f(data);
    // Exactly seven fields are required; no value is range-checked here, and ClientPref checks the
    // round itself.
    if (f.Count() != 7)
        return std::nullopt;
    PrefData p;
    for (int i = 0; i < 5; ++i)
        p.choices[size_t(i)] = f.Number(i + 1);
    p.round = f.Number(6);
    p.ptp = f.Number(7);
    return p;
}

std::optional<GameLine::RbwpData> GameLine::ReadRBWP(const QString& data)
{
    const LineFields f(data);
    // Wild is read before the count is checked, but a line with fewer than four fields is refused
    // either way; only wild is range-checked (0 to 2), and black and red are left to the caller.
    const int32_t wild = f.Number(3);
    if (f.Count() < 4 || wild < 0 || wild > 2)
        return std::nullopt;
    return RbwpData{f.Number(1), f.Number(2), wild, f.Number(4) > 0};
}

std::optional<GameLine::NameText> GameLine::ReadScor(const QString& data)
{
    const LineFields f(data);
    // Exactly two fields are required, name and text; ReadHost reuses this reader for the same
    // shape.
    if (f.Count() != 2)
        return std::nullopt;
    return NameText{f.Text(1), f.Text(2)};
}

std::optional<GameLine::NameText> GameLine::ReadHost(const QString& data)
{
    return ReadScor(data);
}

std::optional<GameLine::NameText> GameLine::ReadOhFo(const QString& data)
{
    // The line is split at its first bar only, so the text keeps any bars of its own, such as a
    // whole card list.
    const qsizetype bar = data.indexOf(u'|');
    if (bar < 0)
        return std::nullopt;
    return NameText{data.left(bar), data.mid(bar + 1)};
}

std::optional<GameLine::UndoData> GameLine::ReadUndo(const QString& data)
{
    const LineFields f(data);
    if (f.Count() != 3)
        return std::nullopt;
    return UndoData{f.Text(1), f.Number(2), f.Number(3)};
}

GameLine::BookData GameLine::ReadBook(const QString& data)
{
    const LineFields f(data);
    // Never refused here; the last member is true only when the line has at least three fields,
    // and the caller decides what to do otherwise.
    return BookData{f.Text(1), f.Number(2), f.Numbers(3), f.Count() >= 3};
}

GameLine::NoBookData GameLine::ReadNoBo(const QString& data)
{
    const LineFields f(data);
    // Valid only with exactly two fields, owner and slot.
    return NoBookData{f.Text(1), f.Number(2), f.Count() == 2};
}

std::optional<GameLine::PileData> GameLine::ReadPile(const QString& data)
{
    const LineFields f(data);
    // The first field carries both the top card and the state words, so "12Play" marks the pile as
    // taken and "Out" marks the player as gone out.
    if (f.Count() != 2)
        return std::nullopt;
    const QString state = f.Text(1);
    return PileData{f.Number(1), znkGlobals::ContainsText(state, QStringLiteral("Play")),
                    znkGlobals::ContainsText(state, QStringLiteral("Out")), f.Number(2)};
}

GameLine::DiscardData GameLine::ReadDiscard(const QString& data)
{
    return DiscardData{znkGlobals::LeadingNumber(data),
                       znkGlobals::ContainsText(data, QStringLiteral("Out"))};
}

GameLine::GameKind GameLine::ReadGameKind(const QString& data)
{
    // The first field alone: a name on turn that holds "Stop" or "On" is still a name.
    const QString first = LineFields(data).Text(1);
    if (znkGlobals::SameText(first, QStringLiteral("Stop")))
        return GameKind::Stop;
    if (znkGlobals::SameText(first, QStringLiteral("On")))
        return GameKind::On;
    return GameKind::Deal;
}

QString GameLine::GameOnName(const QString& data)
{
    return LineFields(data).Text(2);
}

bool GameLine::IsFootDeal(const QString& data)
{
    return znkGlobals::ContainsText(data, QStringLiteral("Foot"));
}

GameLine::Cards GameLine::ReadCards(const QString& data)
{
    return LineFields(data).Numbers(1);
}

std::optional<GameLine::Identity> GameLine::ReadUsr3(const QString& data)
{
    const LineFields f(data);
    // At least four fields are required; the fourth and fifth are not read here, and the password
    // is filled in only from a sixth field.
    if (f.Count() < 4)
        return std::nullopt;
    Identity id{f.Text(1), f.Text(2), f.Number(3), std::nullopt};
    if (f.Count() >= 6)
        id.password = f.Text(6);
    return id;
}

GameLine::ProxyData GameLine::ReadPrxy(const QString& data)
{
    const LineFields f(data);
    return ProxyData{f.Text(1), f.Text(2)};
}

std::optional<GameLine::PickUpData> GameLine::ReadPickUp(const QString& data)
{
    static const QString keyword = QStringLiteral("Discards|");
    // The keyword is compared against the same number of leading characters; the top card is the
    // last field, and the field count is kept for the caller to check.
    if (!znkGlobals::SameText(data.left(keyword.size()), keyword))
        return std::nullopt;
    PickUpData p;
    p.rest = data.mid(keyword.size());
    const LineFields f(p.rest);
    p.owner = f.Text(1);
    p.slot = f.Number(2);
    p.top = f.Text(f.Count());
    p.fields = f.Count();
    return p;
}
