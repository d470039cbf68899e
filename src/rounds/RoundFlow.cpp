/*
 * Runs a round on the host against a RoundTable held by reference: the deal, the passing of the
 * turn, the local draw, scoring and stopping. StartGame deals eleven-card hands and feet, sends
 * each seat its setup lines, and calls ChangeStart, which moves the starting seat and hands off to
 * ChangeTurn. ChangeTurn walks the seats and calls OwnTurnStart when seat 0 gets the turn. A round
 * ends in SendScores, given the name of who went out or an empty name from OutOfCards; SendScores
 * scores players or partnerships and announces winners after round four. StopGame resets the table
 * and, with all, also stops hosting or the client link.
 */
#include "rounds/RoundFlow.h"

#include <QColor>
#include <QTimer>

#include "assets/Assets.h"
#include "melding/BookRules.h"
#include "melding/MeldEstimate.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "melding/PileRule.h"
#include "rounds/RoundScore.h"
#include "rounds/RoundTable.h"
#include "shell/AppMenus.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BevelButton.h"
#include "widgets/BookCanvas.h"
#include "widgets/CanvasControl.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/LineControl.h"
#include "widgets/PlayerText.h"
#include "widgets/RectangleControl.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

// Fill of seat 0's turn marker while it holds the turn; DrawTwo restores the same colour.
const QColor kOwnTurn(0xFF, 0xFF, 0xCC);

// A seat plays unless it has a strike line that is shown; no strike line counts as playing.
bool Plays(const RoundTable& table, int seat)
{
    const LineControl* line = table.Strike(seat);
    return !line || line->isHidden();
}

// Alone the order is 0, 1, 2, 3, 0; with partners 4 wraps to 1 and 5 to 0, giving 0, 2, 1, 3, 0,
// so partnerships 0 with 1 and 2 with 3 alternate.
int NextSeat(int seat)
{
    if (znkGlobals::Partners) {
        const int next = seat + 2;
        return next == 4 ? 1 : (next > 4 ? 0 : next);
    }
    return seat + 1 > 3 ? 0 : seat + 1;
}

// The reverse of Plays, except that a seat with no strike line is never struck.
bool Struck(const RoundTable& table, int seat)
{
    const LineControl* line = table.Strike(seat);
    return line && !line->isHidden();
}

// Cards in each dealt hand and each dealt foot, so each seat dealt in takes 22 from the stock.
constexpr int kDealt = 11;

} // namespace

// Only a reference is kept, so the table must outlive this object.
RoundFlow::RoundFlow(RoundTable& table) : m_table(table) {}

// The seat status texts and the passing of the turn on the host.

QString RoundFlow::HandCount(int seat) const
{
    // Seat 0 counts the hand canvas, other seats their foot canvas; "Hand" shows while the foot is
    // Enabled, e.g. "[ 3 cards in Hand ]". No foot canvas gives an empty string.
    const FootCanvas* foot = m_table.Foot(seat);
    if (!foot)
        return {};
    const int n = seat == 0 ? int(m_table.Hand()->Cards.size()) : int(foot->Cards.size());
    QString text = znkGlobals::GetTeam(seat);
    if (!text.isEmpty())
        text += u' ';
    text += QStringLiteral("[ ") + QString::number(n) + (n == 1 ? QStringLiteral(" card in ") : QStringLiteral(" cards in "));
    text += foot->Enabled ? QStringLiteral("Hand ]") : QStringLiteral("Foot ]");
    return text;
}

void RoundFlow::SendHandCount(int seat)
{
    // Out-of-range seats are ignored before any table lookup.
    if (seat < 0 || seat >= RoundTable::Seats)
        return;
    const QString count = HandCount(seat);
    // Seat 0's line carries the host's own prompts.
    if (seat > 0)
        m_table.HostMsg(seat)->setText(count);
    const QString name = m_table.PlayerName(seat)->text();
    if (znkGlobals::HostSocket)
        znkGlobals::HostSocket->SendButNot(name, GameLine::Host(name, count));
}

void RoundFlow::ChangeTurn()
{
    using namespace znkGlobals;
    // An out-of-range TurnIdx restarts the walk from seat 0.
    if (TurnIdx < 0 || TurnIdx >= RoundTable::Seats)
        TurnIdx = 0;
    m_table.BlowHorn()->stop();
    if (m_table.Foot(TurnIdx)->Penalty) {
        m_table.Foot(TurnIdx)->Penalty = false;
        SendPenalty();
    }
    m_table.TurnColor(TurnIdx)->hide();
    m_table.PlayerName(TurnIdx)->SetTextColor(Qt::black);
    m_table.NoUndo(TurnIdx);

    // The walk stops at a seat that plays, when dealing empties the stock, or back at the leaving
    // seat.
    const int old = TurnIdx;
    while (true) {
        TurnIdx = NextSeat(TurnIdx);
        if (Plays(m_table, TurnIdx))
            break;
        if (!m_table.PlayerName(TurnIdx)->Disabled()) {
            // A seat kept for a player who is away still gets its card as the turn passes it.
            if (RndDeck.isEmpty() && !CheckDeck())
                break;
            m_table.Foot(TurnIdx)->Add(DealCard());
            SendHandCount(TurnIdx);
            if (!CheckDeck())
                break;
        }
        if (TurnIdx == old)
            break;
    }
    if (!CheckDeck()) {
        OutOfCards();
        return;
    }
    // With partners, seats 2 and 3 both out means that partnership can no longer play.
    if (Partners && !Plays(m_table, 2) && !Plays(m_table, 3)) {
        WhoTurn.clear();
        m_table.HostMsg(0)->setText(QStringLiteral("[ Lost TeamB ]"));
        Platform::Get().Beep();
        return;
    }
    // Back at the leaving seat means no other seat plays.
    if (TurnIdx == old) {
        WhoTurn.clear();
        m_table.HostMsg(0)->setText(QStringLiteral("[ Lost all Players ]"));
        Platform::Get().Beep();
        return;
    }
    WhoTurn = m_table.PlayerName(TurnIdx)->text();
    if (TurnIdx == 0) {
        // MeldReachable is cleared as seat 0 takes the turn, together with the marker's plain
        // fill.
        MeldReachable = false;
        m_table.TurnColor(0)->SetFillColor(kOwnTurn);
    }
    m_table.TurnColor(TurnIdx)->show();
    m_table.PlayerName(TurnIdx)->SetTextColor(QColor(0x00, 0x00, 0xFF));
    if (TurnIdx == 0) {
        OwnTurnStart();
    } else {
        m_table.Foot(TurnIdx)->NoDraw = true;
        m_table.HostMsg(0)->setText(QStringLiteral("[ ") + WhoTurn + QStringLiteral("'s Turn ]"));
    }
    if (HostSocket)
        HostSocket->Send(GameLine::Turn(WhoTurn));
}

void RoundFlow::OwnTurnStart()
{
    using namespace znkGlobals;
    // Until the initial meld is made, CheckMeld runs at every own turn start.
    if (!m_table.InitialMeldMade())
        m_table.CheckMeld();

    // The pile may be offered only when the rules allow taking it; otherwise two cards come
    // at once, whatever AutoDraw says.
    enum { Offer, ByHand, AtOnce } outcome = AtOnce;
    // Offer needs a non-empty pile, two or more cards in hand, PileRule::Open under the Threes and
    // Discards options, two hand cards of the top card's rank, and CanMeld(true).
    if (!Discards.isEmpty() && m_table.Hand()->Cards.size() >= 2
        && PileRule::Open(int(Discards.size()), Discards.last(), znkGlobals::Options.Threes(),
                          znkGlobals::Options.Discards())) {
        const int rank = RankIndex(Discards.last());
        int pair = 0;
        for (const CardID& card : m_table.Hand()->Cards)
            pair += RankIndex(card.Value) == rank ? 1 : 0;
        if (pair >= 2 && m_table.CanMeld(true))
            outcome = Offer;
        else
            outcome = m_table.AutoDraw() ? AtOnce : ByHand;
    }

    switch (outcome) {
    case Offer:
        m_table.Draw()->setEnabled(true);
        m_table.Draw()->show();
        m_table.HostMsg(0)->setText(QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]"));
        PlaySnd(Assets::Playfx());
        break;
    case ByHand:
        m_table.Draw()->setEnabled(true);
        m_table.Draw()->show();
        m_table.HostMsg(0)->setText(QStringLiteral("[ Your Turn ]"));
        PlaySnd(Assets::Turnfx());
        m_table.CanMeld(false);
        break;
    case AtOnce:
        m_table.Draw()->hide();
        m_table.Draw()->setEnabled(false);
        m_table.HostMsg(0)->setText(QStringLiteral("[ Your Turn ]"));
        PlaySnd(Assets::Turnfx());
        PlaySnd(Assets::Dealfx());
        m_table.Hand()->Add(DealCard());
        m_table.Hand()->Add(DealCard());
        m_table.Hand()->Sort(false);
        m_table.CanMeld(false);
        SendHandCount(0);
        break;
    }
    if (isOnline)
        m_table.BlowHorn()->start();
}

void RoundFlow::OutOfCards()
{
    using namespace znkGlobals;
    m_table.Chat()->Add(GameLine::RoundClosed());
    if (HostSocket)
        HostSocket->Send(GameLine::NoMo());
    SendScores(QString());
}

// The local player's two cards from the stock: dealt on the host, asked of it on a joined copy.

void RoundFlow::DrawTwo()
{
    using namespace znkGlobals;
    // The button is disabled before the turn check, so it goes off even when seat 0 doesn't hold
    // the turn.
    m_table.Draw()->setEnabled(false);
    if (TurnIdx != 0)
        return;
    bool rowEmpty = true;
    // Looks at book canvases 0 to 11 for any card.
    for (int slot = 0; slot < 12; ++slot)
        rowEmpty = rowEmpty && m_table.Books(slot)->Cards.isEmpty();
    // The marker judged the hand before the draw; it is judged again with the new cards.
    if (!m_table.InitialMeldMade() && MeldReachable && rowEmpty) {
        MeldReachable = false;
        m_table.TurnColor(0)->SetFillColor(QColor(0xFF, 0xFF, 0xCC));
        m_table.TurnColor(0)->repaint();
    }
    // Only the host deals from the stock; a joined copy sends a Draw request and adds nothing
    // itself.
    if (isHost) {
        m_table.Draw()->hide();
        PlaySnd(Assets::Dealfx());
        // The turn's start left two cards in the stock; a second draw finds what is left.
        for (int k = 0; k < 2 && !RndDeck.isEmpty(); ++k)
            m_table.Hand()->Add(DealCard());
        m_table.Hand()->Sort(false);
        m_table.CanMeld(false);
        // TurnIdx is 0 here, so this sends seat 0's count.
        SendHandCount(TurnIdx);
    } else {
        m_table.ClientSend(GameLine::Draw());
    }
    m_table.HostMsg(0)->setText(QStringLiteral("[ Your Turn ]"));
}

// Scoring a round on the host, for players and for partnerships, and naming the winners.

void RoundFlow::ShowOut(int seat)
{
    // The seat is marked with its foot canvas's focus ring; a seat without one is skipped.
    if (FootCanvas* foot = m_table.Foot(seat)) {
        foot->UseFocusRing = true;
        foot->Update();
    }
}

// Row r covers book indices r*Slots to (r+1)*Slots-1, passed in order to RoundScore::Board with
// the Books and WildBook options.
int32_t RoundFlow::BoardPoints(int row) const
{
    QVector<const BookRecord*> books;
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        books.append(m_table.Books(row * BookRules::Slots + slot));
    using znkGlobals::Options;
    return RoundScore::Board(books, Options.Books(), Options.WildBook());
}

// Seat 0's hand canvas or the seat's foot canvas, plus FootPoints of a foot not yet dealt, which
// DealFoot zeroes. Foot(seat) is dereferenced for every seat, so it must exist.
int32_t RoundFlow::HeldPoints(int seat) const
{
    const FootCanvas* foot = m_table.Foot(seat);
    return (seat == 0 ? m_table.Hand()->Points : foot->Points) + foot->FootPoints;
}

void RoundFlow::GoingOut(const QString& outName)
{
    using namespace znkGlobals;
    // An empty name, as from OutOfCards, means the stock ran out, so there is no sound or message.
    if (outName.isEmpty())
        return;
    PlaySnd(Assets::Outfx());
    // The seat marked is the one holding the turn, not one looked up by outName.
    ShowOut(TurnIdx);
    m_table.Chat()->Add(SameText(outName, m_table.PlayerName(0)->text()) ? QStringLiteral("*You went out!")
                                                          : u'*' + outName + QStringLiteral(" went out!"));
}

// Shows a foot still unplayed. The host's own goes to chat as "Your" and to every copy; a remote
// seat's owner gets a private Foot line while all other copies get OhFo.
void RoundFlow::RevealFoot(int seat, const QString& chatName)
{
    using namespace znkGlobals;
    const FootCanvas* foot = m_table.Foot(seat);
    const GameLine::Cards cards = RoundScore::FootCards(foot->FootCards);
    const QString list = GameLine::CardList(cards);
    // The OhFo name is PlayerList's entry for the seat, while the private Foot line is routed by
    // the foot's uName.
    const QString name = PlayerList[size_t(seat)];
    if (seat == 0) {
        m_table.Chat()->AddFoot(QStringLiteral("Your"), list);
        if (HostSocket)
            HostSocket->Send(GameLine::OhFo(name, cards));
        return;
    }
    if (HostSocket) {
        if (cSocket* sock = HostSocket->Get(foot->uName))
            sock->Send(GameLine::Foot(cards));
    }
    m_table.Chat()->AddFoot(chatName, list);
    if (HostSocket)
        HostSocket->SendButNot(name, GameLine::OhFo(name, cards));
}

void RoundFlow::SendScores(const QString& outName)
{
    using namespace znkGlobals;
    if (Partners) {
        SendPartScores(outName);
        return;
    }
    // RoundOn drops before scoring, so StartGame's guard lets the next round begin.
    RoundOn = false;
    GoingOut(outName);

    for (int seat = 0; seat < RoundTable::Seats; ++seat) {
        const QString name = m_table.PlayerName(seat)->text();
        // Struck seats score nothing this round.
        if (Struck(m_table, seat)) {
            // A seat kept for a player who left is freed now that the round is over.
            if (!m_table.PlayerName(seat)->Disabled())
                RemovePlayer(name);
            continue;
        }
        const int32_t board = BoardPoints(seat);
        // Only the seat whose name matches outName is credited; an empty outName credits nobody.
        const bool out = !outName.isEmpty() && SameText(name, outName);
        const int32_t held = HeldPoints(seat);
        // Scores accumulate over rounds from 0 for a new name: 150 stored plus a PlayerScore of 85
        // stores 235.
        const int32_t total = Scores.value(name, 0) + RoundScore::PlayerScore(board, out, held);
        Scores.insert(name, total);
        const QString line = RoundScore::PlayerLine(RoundIdx, board, out, held);
        const QString score = GameLine::ScoreText(total);
        m_table.ScoreMsg(seat)->setText(score);
        m_table.HostMsg(seat)->setText(line);
        if (HostSocket)
            HostSocket->Send(GameLine::Lines({GameLine::Host(name, line), GameLine::Scor(name, score)}));
        // A foot still Enabled was never dealt to the seat, so its cards are shown to all.
        if (m_table.Foot(seat)->Enabled)
            RevealFoot(seat, PlayerList[size_t(seat)] + QStringLiteral("'s"));
    }
    // After round four the leaders by Scores.Shown are announced; alone, the names and the winning
    // players are the same list.
    if (RoundIdx == 4) {
        const RoundScore::Leaders leaders = RoundScore::Best(Scores.Shown());
        AnnounceWinners(leaders.keys, leaders.keys, leaders.best);
    }
}

void RoundFlow::SendPartScores(const QString& outName)
{
    using namespace znkGlobals;
    RoundOn = false;
    GoingOut(outName);
    // A struck seat other than seat 0 stops the game instead of scoring a partnership with a
    // missing member.
    for (int seat = 1; seat < RoundTable::Seats; ++seat) {
        if (Struck(m_table, seat)) {
            StopGame(false);
            return;
        }
    }

    // The team's score and line sit on the first member's seat, the pair's card count on the
    // second's.
    for (int first : {0, 2}) {
        const int second = first + 1;
        const QString team = GetTeam(first);
        const QString firstName = m_table.PlayerName(first)->text();
        const QString secondName = m_table.PlayerName(second)->text();
        // Only the first member's book row counts as the team's board.
        const int32_t board = BoardPoints(first);
        // The team is credited with going out if either member's name matches.
        const bool out = !outName.isEmpty() && (SameText(outName, firstName) || SameText(outName, secondName));
        const int32_t held = HeldPoints(first) + HeldPoints(second);
        const int32_t total = Scores.value(team, 0) + RoundScore::TeamScore(board, out, held);
        Scores.insert(team, total);
        const QString line = RoundScore::TeamLine(team, RoundIdx, board, out, held);
        const QString score = GameLine::ScoreText(total);
        m_table.ScoreMsg(first)->setText(score);
        m_table.HostMsg(first)->setText(line);
        // The second member is left out here; its copy gets the same lines under its own name in
        // the member loop below.
        if (HostSocket)
            HostSocket->SendButNot(secondName, GameLine::Lines({GameLine::Host(firstName, line),
                                                                GameLine::Scor(firstName, score)}));
        // Seat 0's cards are counted on the hand canvas, others' on the foot canvas; 3 and 5 cards
        // give 8.
        const int cards = (first == 0 ? int(m_table.Hand()->Cards.size()) : int(m_table.Foot(first)->Cards.size())) +
                          int(m_table.Foot(second)->Cards.size());
        const QString both = RoundScore::BothHands(team, cards);
        m_table.HostMsg(second)->setText(both);
        if (HostSocket)
            HostSocket->SendButNot(secondName, GameLine::Host(secondName, both));

        for (int member : {first, second}) {
            // A socket is looked up for both members, but only the second member's is written to.
            cSocket* sock = HostSocket ? HostSocket->Get(m_table.Foot(member)->uName) : nullptr;
            // The second member shows the partnership on its own seat, and its partner's count.
            if (member == second && sock) {
                sock->Send(GameLine::Lines({GameLine::Host(sock->UserName, line), GameLine::Scor(sock->UserName, score)}));
                sock->Send(GameLine::Host(firstName, both));
            }
            if (m_table.Foot(member)->Enabled)
                RevealFoot(member, PlayerList[size_t(member)]);
        }
    }
    // Winning teams are turned into member names, split on tabs from GetTeamNames, for fireworks
    // and Wnrs; the announcement still uses team names.
    if (RoundIdx == 4) {
        const RoundScore::Leaders leaders = RoundScore::Best(Scores.Shown());
        QStringList players;
        for (const QString& team : leaders.keys) {
            for (const QString& name : GetTeamNames(team).split(u'\t', Qt::SkipEmptyParts))
                players.append(name);
        }
        AnnounceWinners(leaders.keys, players, leaders.best);
    }
}

void RoundFlow::AnnounceWinners(const QStringList& names, const QStringList& players, int32_t best)
{
    using namespace znkGlobals;
    // Without leaders nothing is announced.
    if (names.isEmpty())
        return;
    PlaySnd(Assets::Overfx());
    // Fireworks get every winner as one tab-joined string; each copy gets one Wnrs line per
    // winner.
    m_table.ShowFireworks()->Start(players.join(u'\t'));
    for (const QString& player : players) {
        if (HostSocket)
            HostSocket->Send(GameLine::Wnrs(player));
    }
    const QString text = RoundScore::Announcement(names, best);
    m_table.Chat()->Add(text);
    if (HostSocket)
        HostSocket->Send(GameLine::Chat(text));
}

// Starting a round on the host: the deal, the lines each kind of player gets, the starting
// seat; and a remote seat's foot when its hand runs out.

void RoundFlow::StartGame()
{
    using namespace znkGlobals;
    // Only in the states that enable "Start Game" and "Next Round".
    if (!isHost || RoundOn || RoundIdx >= 4)
        return;
    // SndFX is switched on even when the start fails just below.
    SndFX = true;
    // Two players are needed alone, four with partners.
    if (PlayerCount() < 2 || (Partners && PlayerCount() < 4)) {
        Platform::Get().Beep();
        m_table.HostMsg(0)->setText(QStringLiteral("[ Not enough Players to start game ]"));
        return;
    }
    m_table.ShowFireworks()->Stop();
    // RoundIdx counts from 1, and the guard above stops at 4, so a game has at most four rounds.
    ++RoundIdx;
    PileAsked = false;
    m_table.SetInitialMeldMade(false);
    // The Rounds row marks the round in play.
    m_table.Options()->Redraw();
    // The round's minimum first meld, from the Rounds option, is set on the table and carried by
    // the Starting and Pref lines.
    const int32_t ptp = MeldEstimate::Minimum(znkGlobals::Options.Rounds(), RoundIdx);
    m_table.SetMeldMinimum(ptp);
    const QString starting = GameLine::Starting(RoundIdx, ptp);
    RoundOn = true;
    // GameOn means an earlier round left cards on the table to clear.
    if (GameOn) {
        m_table.Discard()->SetBackdrop(Assets::NoDiscard());
        m_table.Hand()->Reset();
        for (int b = 0; b < RoundTable::BookCount; ++b)
            m_table.ResetBook(m_table.Books(b));
    }
    GameOn = true;
    WhoTurn.clear();
    // The deal order is host foot, host hand, then foot and hand of each seat dealt in, in seat
    // order.
    ShuffleDeck();
    m_table.Chat()->Add(starting);

    // The host's own seat: the foot kept as eleven plain fields, the hand on the canvas.
    FootCanvas* own = m_table.Foot(0);
    // The host's foot is kept without the Deal header, so DealFoot, which needs the header, never
    // deals it.
    own->Reset();
    own->Show(true);
    QStringList footFields;
    for (int k = 0; k < kDealt; ++k) {
        const int32_t card = DealCard();
        own->FootPoints += CardPoints(card);
        footFields << QString::number(card);
    }
    own->FootCards = footFields.join(u'|');
    for (int k = 0; k < kDealt; ++k)
        m_table.Hand()->Add(DealCard());
    m_table.Hand()->Sort(true);
    SendHandCount(0);

    // Waiting seats are listed only after round 1 when the Join choice is above 1; a choice of 1
    // deals every connected seat in; 0 lets the lobby advertise free seats.
    const int joins = AppMenus::Choice(AppMenus::JoinOption());
    QList<int> waiting;
    if (RoundIdx > 1 && joins > 1) {
        // Remote seats run from 1 to MaxPlayers, capped at the last table seat.
        for (int i = 1; i <= MaxPlayers && i < RoundTable::Seats; ++i) {
            // A waiting seat has a player name but a disabled label.
            if (!m_table.Foot(i)->uName.isEmpty() && m_table.PlayerName(i)->Disabled())
                waiting << i;
        }
    }
    auto waitingLines = [&](cSocket* sock) {
        for (int w : waiting)
            sock->Send(GameLine::Scor(m_table.PlayerName(w)->text(), GameLine::WaitingToJoin()));
    };

    std::array<QString, 5> choices;
    // Pref carries the first column of the five option rows.
    for (int row = 0; row < 5; ++row)
        choices[size_t(row)] = znkGlobals::Options.Cell(row, 0);
    const int black = AppMenus::Choice(AppMenus::BlackOption());
    const int red = AppMenus::Choice(AppMenus::RedOption());
    const QString pref = GameLine::Pref(choices, RoundIdx, ptp);
    const QString rbwp = GameLine::RBWP(black, red, AppMenus::Choice(AppMenus::WildOption()), Partners);

    for (int i = 1; i <= MaxPlayers && i < RoundTable::Seats; ++i) {
        FootCanvas* foot = m_table.Foot(i);
        LineControl* strike = m_table.Strike(i);
        PlayerText* label = m_table.PlayerName(i);
        foot->Reset();
        m_table.HostMsg(i)->setText(QString());
        // An unclaimed seat is struck and labelled as waiting, so turn passing skips it.
        if (foot->uName.isEmpty()) {
            foot->Show(false);
            label->Disable(true);
            label->setText(QStringLiteral("[ Waiting for Player ]"));
            strike->show();
            continue;
        }
        cSocket* sock = HostSocket ? HostSocket->Get(foot->uName) : nullptr;
        // A seat struck last round plays again only in round 1 or with Join choice 1; otherwise it
        // keeps its strike and is told to join the next game.
        const bool playing = strike->isHidden() || RoundIdx == 1 || joins == 1;
        if (!playing) {
            if (sock) {
                sock->Send(GameLine::GameStart());
                sock->Send(GameLine::Chat(starting));
                sock->Send(GameLine::Chat(GameLine::JoinNextGame()));
                waitingLines(sock);
            }
            continue;
        }
        if (!sock) {
            // Dealt in without a connection: sits out the round like an empty seat, so the
            // turn never rests on nobody.
            foot->Show(false);
            label->Disable(true);
            strike->show();
            continue;
        }
        // A remote foot is stored as a ready Deal line, the header then '|' and each card, which
        // DealFoot later sends unchanged.
        QString footLine = GameLine::Head::Deal + QStringLiteral("Foot");
        for (int k = 0; k < kDealt; ++k) {
            const int32_t card = DealCard();
            foot->FootPoints += CardPoints(card);
            footLine += u'|' + QString::number(card);
        }
        foot->FootCards = footLine;
        sock->Send(pref);
        sock->Send(rbwp);
        sock->Send(GameLine::Chat(starting));
        // Copies reporting Vers 0 also get the books-to-go-out rule as chat.
        if (sock->Vers == 0)
            sock->Send(GameLine::Chat(GameLine::BooksToGoOut(black, red)));
        GameLine::Cards hand;
        for (int k = 0; k < kDealt; ++k) {
            const int32_t card = DealCard();
            hand << card;
            // The hand goes onto the seat's foot canvas, which HandCount counts, and reaches the
            // player in one GameDeal line.
            foot->Add(card);
        }
        label->Disable(false);
        foot->Show(true);
        strike->hide();
        sock->Send(GameLine::GameDeal(hand));
        SendHandCount(i);
        if (!Partners) {
            const QString name = label->text();
            // Alone, each player gets its running score, or an empty score before its first scored
            // round.
            sock->Send(GameLine::Scor(name, Scores.contains(name) ? GameLine::ScoreText(Scores.value(name)) : QString()));
            waitingLines(sock);
        }
    }

    // Online with the lobby open, the host advertises itself only with Join choice 0 and a free
    // seat (under MaxPlayers+1 players); otherwise it sends only its status.
    if (isOnline && m_table.LobbyOpen()) {
        if (joins == 0 && PlayerCount() < MaxPlayers + 1)
            m_table.LoginSendHostMe(HostSocket && HostSocket->wasOnline);
        else
            m_table.LoginSendStatus();
    }
    ChangeStart();
}

void RoundFlow::ChangeStart()
{
    using namespace znkGlobals;
    // Alone from StartIdx 0 with all seats playing: StartIdx becomes 1, TurnIdx is set to 0, and
    // ChangeTurn passes the turn to seat 1.
    const int old = StartIdx;
    if (Partners) {
        StartIdx += 2;
        StartIdx = StartIdx == 4 ? 1 : (StartIdx > 4 ? 0 : StartIdx);
    } else {
        // Struck seats are skipped, and the loop stops on coming back to the old start.
        do {
            StartIdx = StartIdx + 1 > 3 ? 0 : StartIdx + 1;
        } while (StartIdx != old && m_table.Strike(StartIdx) && !m_table.Strike(StartIdx)->isHidden());
    }
    // Coming back to the old start means no other seat plays; the turn is left unchanged.
    if (StartIdx == old) {
        m_table.HostMsg(0)->setText(QStringLiteral("[ Lost all Players ]"));
        return;
    }
    if (TurnIdx >= 0 && TurnIdx < RoundTable::Seats) {
        m_table.TurnColor(TurnIdx)->hide();
        m_table.PlayerName(TurnIdx)->SetTextColor(Qt::black);
    }
    // ChangeTurn advances from the previous start seat; the current turn's marks were cleared just
    // above.
    TurnIdx = old;
    ChangeTurn();
}

void RoundFlow::DealFoot()
{
    using namespace znkGlobals;
    const int t = TurnIdx;
    FootCanvas* foot = m_table.Foot(t);
    // Only a remote seat holding the turn, with its foot Enabled and stored as a Deal line, is
    // dealt its foot, so a second call does nothing.
    if (t < 1 || t >= RoundTable::Seats || !foot->Enabled || !foot->FootCards.startsWith(GameLine::Head::Deal))
        return;
    m_table.NoUndo(t);
    const LineFields fields(foot->FootCards);
    // Fields are read from the fourth through the last, Count being inclusive, each added as a
    // card.
    for (int k = 4; k <= fields.Count(); ++k)
        foot->Add(fields.Number(k));
    if (cSocket* sock = HostSocket ? HostSocket->Get(foot->uName) : nullptr)
        sock->Send(foot->FootCards);
    foot->FootCards.clear();
    foot->FootPoints = 0;
    // With Enabled off, HandCount reports the seat in its Foot and SendScores no longer reveals
    // it.
    foot->Enabled = false;
    foot->Update();
}

// Stopping a game on any copy; with all, the copy also gives up hosting or its link.

void RoundFlow::StopGame(bool all)
{
    using namespace znkGlobals;
    // Only a login window there from the start is brought up to date.
    const bool login = m_table.LobbyOpen();

    if (GameOn) {
        GameOn = false;
        // GameOn is cleared first, so the stop message and "Game Closed" come once per game.
        if (isHost && HostSocket)
            HostSocket->Send(GameLine::GameStop());
        m_table.Chat()->Add(QStringLiteral("*Game Closed"));
    }

    // Whether this copy hosts: decided before the server stops.
    const bool hosting = isHost;
    if (all) {
        if (isHost) {
            if (HostSocket)
                HostSocket->Stop();
            isHost = false;
            m_table.Chat()->Add(QStringLiteral("*Host Stopped"));
        } else {
            // A client link with port 0 gets 6900 set instead of being closed.
            if (m_table.Client()->Port() == 0)
                m_table.Client()->SetPort(6900);
            else
                m_table.Client()->Close();
            m_table.StaticText1()->SetTextColor(QColor(0x00, 0x00, 0xFF));
            MenuItem* options = AppMenus::OptionsMenu();
            // Each rule from DecksRule to DiscardsRule is set back from the Options menu item's
            // tag number; a missing menu or item is skipped.
            for (int k = DecksRule; options && k <= DiscardsRule; ++k) {
                if (MenuItem* rule = options->Item(k))
                    m_table.SetPref(k, rule->TagNumber());
            }
            m_table.SetLocalRBWP();
            if (login)
                m_table.LoginResetJoin();
        }
        ClearPlayers();
        if (login)
            m_table.LoginEnableOffline();
    }

    m_table.BlowHorn()->stop();
    m_table.SetInitialMeldMade(false);
    m_table.Draw()->hide();
    m_table.Draw()->setEnabled(false);
    PlayDiscard = false;
    // Scores are dropped, so the next game starts every name at 0.
    Scores.clear();
    RoundOn = false;
    m_table.ShowFireworks()->Stop();
    if (TurnIdx >= 0 && TurnIdx < RoundTable::Seats) {
        m_table.TurnColor(TurnIdx)->hide();
        m_table.PlayerName(TurnIdx)->SetTextColor(Qt::black);
    }
    TurnIdx = 0;
    // With RoundIdx and StartIdx at 0, the next StartGame plays round 1 and the first turn goes to
    // seat 1 alone or seat 2 with partners.
    RoundIdx = 0;
    // The Rounds row highlights the round in play.
    m_table.Options()->Redraw();
    StartIdx = 0;
    WhoTurn.clear();
    Discards.clear();
    m_table.Discard()->SetBackdrop(Assets::NoDiscard());
    DisCount = 0;

    // A host that goes on hosting resets only the seats it offers.
    const bool keepsHosting = isHost;
    for (int i = 0; i < RoundTable::Seats; ++i) {
        // isHost is read after the all branch, so a host stopped with all resets every seat.
        if (keepsHosting && i > MaxPlayers)
            break;
        m_table.HostMsg(i)->setText(QString());
        if (all) {
            if (i == 0) {
                m_table.PlayerName(0)->setText(QStringLiteral("[ Click to Play ]"));
            } else {
                m_table.PlayerName(i)->setText(QStringLiteral("[ Waiting for Player ]"));
                m_table.Foot(i)->uName.clear();
            }
        } else if (isHost) {
            const LineControl* strike = m_table.Strike(i);
            if (strike && !strike->isHidden() && !m_table.PlayerName(i)->Disabled()) {
                RemovePlayer(m_table.PlayerName(i)->text());
            } else if (Partners && !PlayerList[size_t(i)].isEmpty()) {
                m_table.HostMsg(i)->setText(GetTeam(i));
                if (HostSocket)
                    HostSocket->Send(GameLine::Host(PlayerList[size_t(i)], GetTeam(i)));
            }
        }
        m_table.PlayerName(i)->Disable(false);
        if (LineControl* strike = m_table.Strike(i))
            strike->hide();
        m_table.Foot(i)->Reset();
        m_table.Foot(i)->Show(false);
        m_table.ScoreMsg(i)->setText(QString());
    }

    m_table.Hand()->Reset();
    for (int b = 0; b < RoundTable::BookCount; ++b)
        m_table.ResetBook(m_table.Books(b));

    // Mirrors StartGame's lobby update, but reads the Join option's tag directly; a missing option
    // counts as 0.
    if (!all && hosting && isHost && login) {
        const MenuItem* joins = AppMenus::JoinOption();
        if ((!joins || joins->TagNumber() == 0) && PlayerCount() < MaxPlayers + 1)
            m_table.LoginSendHostMe(HostSocket && HostSocket->wasOnline);
        else
            m_table.LoginSendStatus();
    }
}
