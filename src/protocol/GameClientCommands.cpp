#include "gamewindow/Game.h"

#include "assets/Assets.h"
#include "widgets/CanvasControl.h"
#include "protocol/GameLine.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// The joined player's interpreter of the host's lines: seats, books, scores, rules and
// messages here; the turn, the round, the deal and the pile in GameClientTurn.cpp. It checks
// no move (the host did) but takes nothing that would break the table.

namespace {

using Handler = void (*)(Game&, const QString& data);

void Error(const char* command)
{
    znkGlobals::ErrorProcessing(QLatin1String(command));
}

int32_t Clamped(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

void OnChat(Game& game, const QString& data)
{
    using namespace znkGlobals;
    game.Chat()->Add(data);
    if (!SameText(data.left(10), QStringLiteral("*Shuffling")))
        return;
    PlaySnd(Assets::Shufflefx());
    if (ContainsText(data, QStringLiteral("Discards"))) {
        // The pile goes back into the stock; the "|DisC|" that follows sets the count anew.
        DisCount = Clamped(int64_t(DisCount) - LeadingNumber(data.section(u' ', 1, 1)));
        game.Discard()->Refresh();
    }
}

bool InMenu(int option, int32_t choice)
{
    return choice >= 0 && choice < int32_t(znkGlobals::RuleTable[size_t(option)].items.size());
}

void OnRBWP(Game& game, const QString& data)
{
    using namespace znkGlobals;
    const auto rules = GameLine::ReadRBWP(data);
    // Book counts outside their menus would ask for no books or for more than any deck holds.
    if (!rules || !InMenu(BlackBooksRule, rules->black) || !InMenu(RedBooksRule, rules->red)) {
        Error("RBWP");
        return;
    }
    game.SetRBWP(rules->black, rules->red, rules->wild, rules->partners);
}

void OnScor(Game& game, const QString& data)
{
    const auto score = GameLine::ReadScor(data);
    const int seat = score ? znkGlobals::SeatOf(score->name) : -1;
    if (seat < 0) {
        Error("Scor");
        return;
    }
    game.ScoreMsg(seat)->setText(score->text);
}

void OnHost(Game& game, const QString& data)
{
    const auto status = GameLine::ReadHost(data);
    const int seat = status ? znkGlobals::SeatOf(status->name) : -1;
    if (seat >= 0)
        game.HostMsg(seat)->setText(status->text);
}

void OnWnrs(Game& game, const QString& data)
{
    znkGlobals::PlaySnd(Assets::Overfx());
    game.ShowFireworks()->Start(data);
}

void OnNoFo(Game& game, const QString& data)
{
    const int seat = znkGlobals::SeatOf(data);
    if (seat < 0) {
        Error("NoFo");
        return;
    }
    FootCanvas* foot = game.Foot(seat);
    foot->Enabled = false;
    foot->Update();
    // Melds made before taking up the foot can no longer be taken back.
    game.NoUndo(znkGlobals::TurnIdx);
}

void OnSoFo(Game& game, const QString& data)
{
    const int seat = znkGlobals::SeatOf(data);
    if (seat < 0) {
        Error("SoFo");
        return;
    }
    FootCanvas* foot = game.Foot(seat);
    foot->Enabled = true;
    foot->Update();
}

void OnFoot(Game& game, const QString& data)
{
    game.Chat()->AddFoot(QStringLiteral("Your"), data);
}

void OnOhFo(Game& game, const QString& data)
{
    if (const auto foot = GameLine::ReadOhFo(data))
        game.Chat()->AddFoot(foot->name + QStringLiteral("'s"), foot->text);
}

void OnBook(Game& game, const QString& data)
{
    game.AddBook(GameLine::ReadBook(data));
}

void OnNoBo(Game& game, const QString& data)
{
    game.RemoveBook(GameLine::ReadNoBo(data));
}

void OnUndo(Game& game, const QString& data)
{
    game.UndoMark(GameLine::ReadUndo(data));
}

void OnAddP(Game& game, const QString& data)
{
    using namespace znkGlobals;
    if (SameText(data, game.PlayerName(0)->text())) {
        PlayerList[0] = data;
        return;
    }
    AddPlayer(data);
    if (SeatOf(data) < 0)
        game.Chat()->Add(QStringLiteral("*Error adding Player: ") + data);
}

void OnRemP(Game& game, const QString& data)
{
    using namespace znkGlobals;
    const int seat = SeatOf(data);
    if (seat < 0)
        return;
    RemovePlayer(data);
    // What the departed player laid down in its unfinished turn goes back.
    if (RoundOn && SameText(WhoTurn, data))
        game.UndoBooks(seat);
}

} // namespace

void Game::ClientSockCmd(const QString& cmd, const QString& data)
{
    using K = GameLine::Kind;
    if (data.isEmpty())
        return;

    // Some lines are methods of the table: they end the link or drive the own turn.
    struct Entry
    {
        K kind;
        Handler handler;
    };
    static const Entry table[] = {
        {K::Turn, [](Game& g, const QString& d) { g.ClientTurn(d); }},
        {K::Chat, OnChat},
        {K::Pref, [](Game& g, const QString& d) { g.ClientPref(d); }},
        {K::RBWP, OnRBWP},
        {K::Scor, OnScor},
        {K::Wnrs, OnWnrs},
        {K::Host, OnHost},
        {K::Game, [](Game& g, const QString& d) { g.ClientGame(d); }},
        {K::Deal, [](Game& g, const QString& d) { g.ClientDeal(d); }},
        {K::NoFo, OnNoFo},
        {K::SoFo, OnSoFo},
        {K::Foot, OnFoot},
        {K::OhFo, OnOhFo},
        {K::Book, OnBook},
        {K::Undo, OnUndo},
        {K::NoBo, OnNoBo},
        {K::NoMo, [](Game& g, const QString& d) { g.ClientNoMo(d); }},
        {K::DisC, [](Game& g, const QString& d) { g.ClientDisC(d); }},
        {K::AddP, OnAddP},
        {K::RemP, OnRemP},
    };
    const K kind = GameLine::ReadKind(cmd);
    for (const Entry& entry : table) {
        if (entry.kind == kind) {
            entry.handler(*this, data);
            return;
        }
    }
}

void Game::ClientPref(const QString& data)
{
    using namespace znkGlobals;
    const auto pref = GameLine::ReadPref(data);
    if (!pref || pref->round < 0 || pref->round > 4) {
        Error("Pref");
        return;
    }
    // The rules list paints the round's value from RoundIdx.
    RoundIdx = pref->round;
    PtP = pref->ptp;
    const bool linked = Joined();
    for (int option = DecksRule; option <= DiscardsRule; ++option) {
        SetPref(option, pref->choices[size_t(option)]);
        // A rule the table refuses has ended the link; the rest of the line is moot.
        if (linked && !Joined())
            return;
    }
    SetRBWP(0, 0, 0, false);
    HasPref = true;
}
