/*
 * Passes the turn between the four seats of Game on the host and keeps each seat's hand-count text
 * in step with the joined copies. ChangeTurn walks NextSeat from the leaving seat until it reaches
 * a seat that plays, dealing one card to each away seat it passes. It then either ends the round
 * through OutOfCards or highlights the new seat. When seat 0, the host's own, gets the turn,
 * OwnTurnStart chooses between offering the pile, showing the Draw button and dealing two cards at
 * once. The znkGlobals state TurnIdx, WhoTurn, RndDeck and Discards is shared throughout.
 */
#include "gamewindow/Game.h"

#include <QColor>
#include <QTimer>

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "melding/PileRule.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// The seat status texts and the passing of the turn on the host.

namespace {

// Fill of seat 0's turn marker while it holds the turn.
const QColor kOwnTurn(0xFF, 0xFF, 0xCC);

// A seat plays unless it has a strike line that is shown; a seat without a strike line counts as
// playing.
bool Plays(const Game* game, int seat)
{
    const LineControl* line = game->Strike(seat);
    return !line || line->isHidden();
}

// Alone the order is 0, 1, 2, 3, 0. With partners seat+2 wraps 4 to 1 and 5 to 0, giving 0, 2, 1,
// 3, 0, so the partnerships 0 with 1 and 2 with 3 alternate.
int NextSeat(int seat)
{
    if (znkGlobals::Partners) {
        const int next = seat + 2;
        return next == 4 ? 1 : (next > 4 ? 0 : next);
    }
    return seat + 1 > 3 ? 0 : seat + 1;
}

} // namespace

// Seat 0 counts the host's hand canvas and other seats their foot canvas, e.g. team text then "[ 1
// card in Hand ]"; "Hand" is shown while the foot is still Enabled. A seat with no foot canvas
// gives an empty string.
QString Game::HandCount(int seat) const
{
    const FootCanvas* foot = Foot(seat);
    if (!foot)
        return {};
    const int n = seat == 0 ? int(m_hand->Cards.size()) : int(foot->Cards.size());
    QString text = znkGlobals::GetTeam(seat);
    if (!text.isEmpty())
        text += u' ';
    text += QStringLiteral("[ ") + QString::number(n) + (n == 1 ? QStringLiteral(" card in ") : QStringLiteral(" cards in "));
    text += foot->Enabled ? QStringLiteral("Hand ]") : QStringLiteral("Foot ]");
    return text;
}

void Game::SendHandCount(int seat)
{
    if (seat < 0 || seat >= Seats)
        return;
    const QString count = HandCount(seat);
    // Seat 0's line carries the host's own prompts.
    if (seat > 0)
        HostMsg(seat)->setText(count);
    const QString name = PlayerName(seat)->text();
    // Every joined copy except the seat's own player gets the count.
    if (znkGlobals::HostSocket)
        znkGlobals::HostSocket->SendButNot(name, GameLine::Host(name, count));
}

void Game::ChangeTurn()
{
    using namespace znkGlobals;
    if (TurnIdx < 0 || TurnIdx >= Seats)
        TurnIdx = 0;
    m_blowHorn->stop();
    // A pending penalty of the leaving seat is cleared and sent once, as the turn leaves it.
    if (Foot(TurnIdx)->Penalty) {
        Foot(TurnIdx)->Penalty = false;
        SendPenalty();
    }
    TurnColor(TurnIdx)->hide();
    PlayerName(TurnIdx)->SetTextColor(Qt::black);
    NoUndo(TurnIdx);

    // The walk stops at the first seat that plays, when dealing empties the stock, or on coming
    // back to the leaving seat.
    const int old = TurnIdx;
    while (true) {
        TurnIdx = NextSeat(TurnIdx);
        if (Plays(this, TurnIdx))
            break;
        if (!PlayerName(TurnIdx)->Disabled()) {
            // A seat kept for a player who is away still gets its card as the turn passes it.
            if (RndDeck.isEmpty() && !CheckDeck())
                break;
            Foot(TurnIdx)->Add(DealCard());
            SendHandCount(TurnIdx);
            if (!CheckDeck())
                break;
        }
        if (TurnIdx == old)
            break;
    }
    // Running out, during the walk or before it, ends the round instead of giving anyone the turn.
    if (!CheckDeck()) {
        OutOfCards();
        return;
    }
    if (Partners && !Plays(this, 2) && !Plays(this, 3)) {
        WhoTurn.clear();
        HostMsg(0)->setText(QStringLiteral("[ Lost TeamB ]"));
        Platform::Get().Beep();
        return;
    }
    // Back at the leaving seat means no other seat plays, even when that seat still plays itself.
    if (TurnIdx == old) {
        WhoTurn.clear();
        HostMsg(0)->setText(QStringLiteral("[ Lost all Players ]"));
        Platform::Get().Beep();
        return;
    }
    WhoTurn = PlayerName(TurnIdx)->text();
    if (TurnIdx == 0)
        TurnColor(0)->SetFillColor(kOwnTurn);
    TurnColor(TurnIdx)->show();
    PlayerName(TurnIdx)->SetTextColor(QColor(0x00, 0x00, 0xFF));
    if (TurnIdx == 0) {
        OwnTurnStart();
    } else {
        Foot(TurnIdx)->NoDraw = true;
        HostMsg(0)->setText(QStringLiteral("[ ") + WhoTurn + QStringLiteral("'s Turn ]"));
    }
    if (HostSocket)
        HostSocket->Send(GameLine::Turn(WhoTurn));
}

void Game::OwnTurnStart()
{
    using namespace znkGlobals;
    if (!CanPlay)
        CheckMeld();

    // The pile may be offered only when the rules allow taking it; otherwise two cards come
    // at once, whatever AutoDraw says.
    enum { Offer, ByHand, AtOnce } outcome = AtOnce;
    // Offer needs a non-empty pile, two or more cards in hand, PileRule::Open under the Threes and
    // Discards options, two hand cards of the top card's rank, and CanMeld(true).
    if (!Discards.isEmpty() && m_hand->Cards.size() >= 2
        && PileRule::Open(int(Discards.size()), Discards.last(), znkGlobals::Options.Threes(),
                          znkGlobals::Options.Discards())) {
        const int rank = RankIndex(Discards.last());
        int pair = 0;
        for (const CardID& card : m_hand->Cards)
            pair += RankIndex(card.Value) == rank ? 1 : 0;
        if (pair >= 2 && CanMeld(true))
            outcome = Offer;
        else
            outcome = AutoDraw() ? AtOnce : ByHand;
    }

    switch (outcome) {
    case Offer:
        m_draw->setEnabled(true);
        m_draw->show();
        HostMsg(0)->setText(QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]"));
        PlaySnd(Assets::Playfx());
        break;
    case ByHand:
        m_draw->setEnabled(true);
        m_draw->show();
        HostMsg(0)->setText(QStringLiteral("[ Your Turn ]"));
        PlaySnd(Assets::Turnfx());
        CanMeld(false);
        break;
    case AtOnce:
        m_draw->hide();
        m_draw->setEnabled(false);
        HostMsg(0)->setText(QStringLiteral("[ Your Turn ]"));
        PlaySnd(Assets::Turnfx());
        PlaySnd(Assets::Dealfx());
        m_hand->Add(DealCard());
        m_hand->Add(DealCard());
        m_hand->Sort(false);
        CanMeld(false);
        SendHandCount(0);
        break;
    }
    // The horn timer runs only online; ChangeTurn stops it at the next change.
    if (isOnline)
        m_blowHorn->start();
}

void Game::OutOfCards()
{
    using namespace znkGlobals;
    // An empty name credits nobody with going out.
    m_chat->Add(GameLine::RoundClosed());
    if (HostSocket)
        HostSocket->Send(GameLine::NoMo());
    SendScores(QString());
}
