#include "gamewindow/Game.h"

#include <QTimer>

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "melding/PileRule.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

// The host's lines that drive a joined player's game: the turn (and on the own turn the
// choice between the pile and two cards from the stock), a new round or a late join, cards
// for the hand, the discard pile, and the end of the stock.

namespace {

const QColor kOnTurn(0x00, 0x00, 0xFF);
const QColor kOwnTurn(0xFF, 0xFF, 0xCC);

QString TurnPrompt(const QString& name)
{
    return QStringLiteral("[ ") + name + QStringLiteral("'s Turn ]");
}

const QString kYourTurn = QStringLiteral("[ Your Turn ]");

} // namespace

void Game::ClientTurn(const QString& data)
{
    using namespace znkGlobals;
    WhoTurn = data;
    const int t = SeatOf(data);
    if (t < 0) {
        HostMsg(0)->setText(TurnPrompt(data));
        return;
    }
    // The books of the player whose turn ends can no longer be taken back.
    NoUndo(TurnIdx);
    TurnColor(TurnIdx)->hide();
    PlayerName(TurnIdx)->SetTextColor(Qt::black);
    if (t == 0) {
        TurnColor(0)->SetFillColor(kOwnTurn);
        if (!CanPlay)
            CheckMeld();
        m_blowHorn->start();
    } else {
        m_blowHorn->stop();
    }
    TurnColor(t)->show();
    PlayerName(t)->SetTextColor(kOnTurn);
    TurnIdx = t;
    if (t != 0)
        HostMsg(0)->setText(TurnPrompt(data));
    else
        OwnTurnDraw();
}

void Game::OwnTurnDraw()
{
    using namespace znkGlobals;
    bool takeable = false;
    bool lacking = false;
    // A host may report a count with no top card: an empty pile is never offered.
    if (!Discards.isEmpty()
        && PileRule::Open(DisCount, Discards.last(), znkGlobals::Options.Threes(),
                          znkGlobals::Options.Discards())) {
        const int32_t rank = RankIndex(Discards.last());
        int pair = 0;
        for (const CardID& card : m_hand->Cards)
            pair += RankIndex(card.Value) == rank ? 1 : 0;
        if (pair >= 2 && CanMeld(true))
            takeable = true;
        else
            lacking = true;
    }

    m_draw->show();
    if ((takeable || (!AutoDraw() && lacking)) && DisCount > 0 && m_hand->Cards.size() >= 2) {
        m_draw->setEnabled(true);
        if (takeable) {
            HostMsg(0)->setText(QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]"));
            PlaySnd(Assets::Playfx());
        } else {
            HostMsg(0)->setText(kYourTurn);
            PlaySnd(Assets::Turnfx());
            CanMeld(false);
        }
        return;
    }
    // The two cards are on their way; the button waits for them.
    m_draw->setEnabled(false);
    ClientSend(GameLine::Draw());
    HostMsg(0)->setText(kYourTurn);
    PlaySnd(Assets::Turnfx());
}

void Game::ClientGame(const QString& data)
{
    using namespace znkGlobals;
    // The first field alone decides: a name on turn such as "Stopwatch" is no stop.
    switch (GameLine::ReadGameKind(data)) {
    case GameLine::GameKind::Stop:
        StopGame(false);
        return;
    case GameLine::GameKind::On: {
        SndFX = true;
        GameOn = true;
        RoundOn = true;
        WhoTurn = GameLine::GameOnName(data);
        const int t = SeatOf(WhoTurn);
        if (t >= 0) {
            TurnIdx = t;
            PlayerName(t)->SetTextColor(kOnTurn);
            TurnColor(t)->SetFillColor(kOwnTurn);
            TurnColor(t)->show();
        }
        for (int i = 0; i < Seats; ++i) {
            const QString& name = PlayerList[size_t(i)];
            if (name.isEmpty()) {
                PlayerName(i)->Disable(true);
                if (LineControl* strike = Strike(i))
                    strike->show();
            } else if (!SameText(name, WhoTurn)) {
                // The replay laid these books down open; only the turn holder may still take back.
                NoUndo(i);
            }
        }
        m_hand->Sort(true);
        if (!WhoTurn.isEmpty())
            HostMsg(0)->setText(TurnPrompt(WhoTurn));
        m_chat->Add(QStringLiteral("*Game in Progress..."));
        return;
    }
    case GameLine::GameKind::Deal:
        break;
    }

    if (!HasPref) {
        // The host's rules never came: this table cannot play its deal.
        EndHostLink();
        return;
    }
    SndFX = true;
    if (GameOn) {
        Discards.clear();
        m_discard->SetBackdrop(Assets::NoDiscard());
        DisCount = 0;
        m_hand->Reset();
        for (BookCanvas* book : m_books)
            ResetBook(book);
    }
    GameOn = true;
    RoundOn = true;
    WhoTurn.clear();
    CanPlay = false;
    // The Rounds row highlights the new round.
    znkGlobals::Options.RefreshRounds();
    m_draw->LockLeft = false;
    m_showFireworks->Stop();
    for (int i = 0; i < Seats; ++i) {
        LineControl* strike = Strike(i);
        if (SeatOf(PlayerName(i)->text()) < 0) {
            PlayerName(i)->Disable(true);
            if (strike)
                strike->show();
            HostMsg(i)->setText(QString());
        } else {
            PlayerName(i)->Disable(false);
            if (strike)
                strike->hide();
            FootCanvas* foot = Foot(i);
            foot->UseFocusRing = false;
            foot->Enabled = true;
            foot->Update();
        }
    }
    PlaySnd(Assets::Dealfx());
    for (int32_t card : GameLine::ReadCards(data))
        m_hand->Add(card);
    m_hand->Sort(true);
}

void Game::ClientDeal(const QString& data)
{
    using namespace znkGlobals;
    PlaySnd(Assets::Dealfx());
    for (int32_t card : GameLine::ReadCards(data))
        m_hand->Add(card);
    if (GameLine::IsFootDeal(data)) {
        Foot(0)->Enabled = false;
        Foot(0)->Update();
        m_hand->Sort(true);
    } else {
        // The drawn cards keep their marks.
        m_hand->Sort(false);
    }
    m_draw->hide();
    CanMeld(false);
}

void Game::ClientDisC(const QString& data)
{
    using namespace znkGlobals;
    const auto pile = GameLine::ReadPile(data);
    if (!pile) {
        ErrorProcessing(QStringLiteral("DisC"));
        return;
    }
    NoUndo(TurnIdx);
    Discards.clear();
    if (pile->taken)
        m_discard->LockLeft = true;
    if (pile->card == 0 && !pile->out) {
        m_discard->SetBackdrop(Assets::NoDiscard());
    } else if (IsCard(pile->card)) {
        Discards.append(pile->card);
        PlaySnd(Assets::Discardfx());
        m_discard->SetBackdrop(Assets::Card(pile->card));
    }
    if (m_draw->LockLeft) {
        // The pile this player took has reached it.
        m_draw->LockLeft = false;
        HostMsg(0)->setText(kYourTurn);
    }
    if (pile->out) {
        RoundOn = false;
        PlaySnd(Assets::Outfx());
        ShowOut(TurnIdx);
        m_chat->Add(u'*' + WhoTurn + QStringLiteral(" went out!"));
    }
    DisCount = std::max(pile->count, 0);
    m_discard->Refresh();
}

void Game::ClientNoMo(const QString& data)
{
    using namespace znkGlobals;
    RoundOn = false;
    // Nobody is on turn once the stock is used up; the host has already cleared its own mark.
    if (TurnIdx >= 0 && TurnIdx < Seats) {
        TurnColor(TurnIdx)->hide();
        PlayerName(TurnIdx)->SetTextColor(Qt::black);
    }
    m_chat->Add(data);
}
