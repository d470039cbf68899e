/*
 * Handles the discard pile for the local seat. A press on the pile cancels a waiting pick-up,
 * starts one while the draw is still offered, or discards the single selected card after drawing.
 * StartPickUp and CancelPickUp toggle PlayDiscard, swap the pile image between the greyed top and
 * the real top, and hide or show the draw control. TakePile chains SelectOnly, StartPickUp and
 * MeldOnto, and cancels the pick-up if the meld is refused. DiscardCard enforces the turn,
 * going-out and initial-meld rules, then sends the discard to the host or, on the host, relays it
 * and moves the turn on.
 */
#include "gamewindow/Game.h"

#include <QPainter>
#include <QTimer>

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "melding/MeldCheck.h"
#include "protocol/GameLine.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// The discard pile: starting or cancelling a pick-up before drawing, discarding after, and
// the pile's count and pick-up frame.

namespace {

// The top card greyed while a pick-up waits for its book: its white shows light grey, and
// the off-white and the colours of the face darken with it.
QPixmap Greyed(const QPixmap& card)
{
    QImage base(card.size(), QImage::Format_ARGB32_Premultiplied);
    base.fill(QColor(0xCC, 0xCC, 0xCC));
    QPainter p(&base);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.drawPixmap(0, 0, card);
    p.end();
    return QPixmap::fromImage(base);
}

} // namespace

bool Game::Discard_MouseDown(int, int)
{
    using namespace znkGlobals;
    // Presses do nothing, with no message, when no round runs, the draw control is shown but
    // disabled, no turn is named, or the draw is locked.
    if (!RoundOn || (!m_draw->isHidden() && !m_draw->isEnabled()) || WhoTurn.isEmpty() || m_draw->LockLeft)
        return true;
    const QString name = PlayerName(0)->text();
    if (name != WhoTurn) {
        Refuse(QStringLiteral("[ Please wait your Turn ]"));
        return true;
    }
    HandCanvas* hand = m_hand;
    // A second press while a pick-up waits withdraws it.
    if (PlayDiscard) {
        CancelPickUp();
        return true;
    }
    // A draw control still showing means the player has not drawn, so the press asks for the pile
    // instead of discarding.
    if (!m_draw->isHidden()) {
        StartPickUp();
        return true;
    }

    // Count and Wild are the selected naturals and wilds; 1 natural plus 1 wild makes 2, which is
    // refused.
    const int selected = hand->Count + hand->Wild;
    if (selected == 0)
        return true;
    if (selected > 1) {
        Refuse(QStringLiteral("[ Discard 1 card only ]"));
        return true;
    }
    for (const CardID& card : hand->Cards) {
        if (card.Selected) {
            DiscardCard(card.Value);
            break;
        }
    }
    return true;
}

void Game::CancelPickUp()
{
    using namespace znkGlobals;
    // An empty pile passes card 0 to Assets::Card.
    m_discard->SetBackdrop(Assets::Card(Discards.isEmpty() ? 0 : Discards.last()));
    PlayDiscard = false;
    // The draw control comes back only if it is still enabled.
    if (m_draw->isEnabled())
        m_draw->show();
}

bool Game::StartPickUp()
{
    using namespace znkGlobals;
    const int32_t top = Discards.isEmpty() ? 0 : Discards.last();
    HandCanvas* hand = m_hand;
    // At least two selected naturals are needed, and their Group must equal the top card's rank;
    // selected wilds do not count toward the two.
    if (RankIndex(top) != hand->Group || hand->Count < 2) {
        Refuse(QStringLiteral("[ Select 2 matching cards in Hand to Play top Discard ]"));
        return false;
    }
    if (!CanPlay) {
        // Before the initial meld, the row's points plus the top card plus every selected card
        // must reach PtP. For example, a row of 30, a top worth 10 and selected cards worth 20
        // give 60; with PtP 90 the message asks for 30.
        int32_t total = OwnRowPoints() + CardPoints(top);
        for (const CardID& card : hand->Cards) {
            if (card.Selected)
                total += CardPoints(card.Value);
        }
        if (!MeldCheck::Reaches(total, PtP)) {
            Refuse(QStringLiteral("[ ") + QString::number(PtP - total) +
                   QStringLiteral(" Points needed to Play top Discard ]"));
            return false;
        }
    }
    PlayDiscard = true;
    m_draw->hide();
    // The greyed image is kept in m_greyTop because the backdrop receives its address; a card with
    // no image leaves no backdrop.
    m_greyTop = Assets::Card(top) ? Greyed(*Assets::Card(top)) : QPixmap();
    m_discard->SetBackdrop(m_greyTop.isNull() ? nullptr : &m_greyTop);
    return true;
}

bool Game::TakePile(int book, const QVector<int32_t>& cards)
{
    using namespace znkGlobals;
    // Only on the own turn while the pile is offered.
    if (!RoundOn || WhoTurn.isEmpty() || WhoTurn != PlayerName(0)->text() || !DrawOffered() || m_draw->LockLeft
        || PlayDiscard || Discards.isEmpty() || !SelectOnly(cards))
        return false;
    // Naturals of another rank, which a click cannot select beside the top's, never match it.
    for (const int32_t card : cards) {
        // Wilds pass whatever their rank; every natural must share the top discard's rank.
        if (!IsWild(card) && RankIndex(card) != RankIndex(Discards.last())) {
            Refuse(QStringLiteral("[ Select 2 matching cards in Hand to Play top Discard ]"));
            return false;
        }
    }
    // StartPickUp repeats the count and points checks and shows its own refusal.
    if (!StartPickUp())
        return false;
    if (MeldOnto(book, cards))
        return true;
    // Refused on the book: the pile stays offered, as before the move.
    CancelPickUp();
    return false;
}

bool Game::DiscardCard(int32_t card)
{
    using namespace znkGlobals;
    const QString name = PlayerName(0)->text();
    // Only on the own turn, after the draw, with no pick-up waiting.
    if (!RoundOn || WhoTurn.isEmpty() || WhoTurn != name || !m_draw->isHidden() || m_draw->LockLeft || PlayDiscard)
        return false;
    HandCanvas* hand = m_hand;
    int at = -1;
    for (int i = 0; i < hand->Cards.size(); ++i) {
        // The first matching copy is used unless a later copy is selected, in which case the last
        // selected copy is used; with copies at 2 and 5 and only 5 selected, at is 5.
        if (hand->Cards[i].Value == card && (at < 0 || hand->Cards[i].Selected))
            at = i;
    }
    if (at < 0)
        return false;

    HostMsg(0)->setText(QString());
    FootCanvas* ownFoot = Foot(0);
    // Once the foot has been taken up (Enabled false), the last card may not be discarded unless
    // the red and black book requirements are met.
    if (!ownFoot->Enabled && hand->Cards.size() == 1 && !HasRedBlack(name)) {
        Refuse(QStringLiteral("[ Play last card to go out! ]"));
        return false;
    }
    if (!CanPlay) {
        // Discarding before the initial minimum is reached returns every card of the own row to
        // the hand and refuses.
        if (MeldCheck::FallsShort(OwnRowPoints(), PtP)) {
            TakeBackOwnRow();
            hand->Update();
            Refuse(QStringLiteral("[ ") + QString::number(PtP) + QStringLiteral(" Points needed to Play ]"));
            return false;
        }
    }

    // Clearing WhoTurn first makes further presses on this copy do nothing until a new turn is
    // named.
    WhoTurn.clear();
    // Exactly this card leaves the hand, whatever else was selected.
    for (int i = 0; i < hand->Cards.size(); ++i)
        hand->SetSelected(i, i == at);
    QString text = QString::number(card);
    PlaySnd(Assets::Discardfx());
    m_discard->SetBackdrop(Assets::Card(card));
    // Only the host keeps the pile's cards; a joined copy only counts them in DisCount, which
    // Discard_Paint shows.
    if (isHost)
        Discards.append(card);
    else
        ++DisCount;
    hand->Remove();
    hand->Sort(true);
    m_blowHorn->stop();
    if (!ownFoot->Enabled && hand->Cards.isEmpty() && HasRedBlack(name))
        text += GameLine::PileOut();

    if (!isHost) {
        if (text.contains(GameLine::PileOut())) {
            RoundOn = false;
            PlaySnd(Assets::Outfx());
            ShowOut(TurnIdx);
            m_chat->Add(QStringLiteral("*You went out!"));
        }
        // A joined copy ends its own round locally and leaves the rest to the host.
        ClientSend(GameLine::Head::DisC + text);
        return true;
    }
    SendDiscard(name, text);
    if (text.contains(GameLine::PileOut())) {
        SendScores(name);
        return true;
    }
    // On the host, a hand emptied by the discard while the foot is still stored takes up the foot
    // before the turn passes.
    if (ownFoot->Enabled && hand->Cards.isEmpty())
        TakeUpOwnFoot();
    ChangeTurn();
    return true;
}

void Game::Discard_Paint(QPainter& g)
{
    using namespace znkGlobals;
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPointSize(9);
    g.setFont(font);
    g.setPen(QColor(0x64, 0x64, 0x64));
    const int count = isHost ? int(Discards.size()) : DisCount;
    if (count > 0)
        g.drawText(2, m_discard->height() - 2, QString::number(count));
    // LockLeft on the pile is cleared as soon as the red frame is drawn, so each setting of it
    // draws the frame on one paint only.
    if (m_discard->LockLeft) {
        m_discard->LockLeft = false;
        g.setPen(QColor(0xFF, 0x00, 0x00));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(0.5, 0.5, m_discard->width() - 1, m_discard->height() - 1), 2.5, 2.5);
    }
}

void Game::Draw_Action()
{
    // A running horn timer is restarted, which resets its countdown; a stopped one stays stopped.
    if (m_blowHorn->isActive())
        m_blowHorn->start();
    DrawTwo();
}
