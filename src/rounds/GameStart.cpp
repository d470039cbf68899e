/*
 * Starts a round on the host. It checks that enough players are seated, advances RoundIdx and sets
 * PtP, shuffles, and deals eleven foot cards and eleven hand cards to the host and then to each
 * remote seat that is playing. Each kind of remote seat gets its own lines: a playing seat gets
 * prefs, rules, the starting chat and its deal, while a waiting seat gets only start and wait
 * messages. A seat with no name or no socket sits out. The online listing is refreshed, and
 * ChangeStart picks the seat that opens the round.
 */
#include "gamewindow/Game.h"

#include <QStringList>

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "shell/AppMenus.h"
#include "loginwindow/Login.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

// Starting a round on the host: the deal, the lines each kind of player gets, the starting
// seat; and a remote seat's foot when its hand runs out.

namespace {

// Used for the size of both a foot and a hand.
constexpr int kDealt = 11;

int Choice(const MenuItem* rule)
{
    // A missing menu item reads as choice 0.
    return rule ? rule->TagNumber() : 0;
}

} // namespace

void Game::StartGame()
{
    using namespace znkGlobals;
    // Only in the states that enable "Start Game" and "Next Round".
    if (!isHost || RoundOn || RoundIdx >= 4)
        return;
    SndFX = true;
    // Singles need two seated players and partnerships four. Otherwise the round is not counted,
    // because RoundIdx is raised only below.
    if (PlayerCount() < 2 || (Partners && PlayerCount() < 4)) {
        Platform::Get().Beep();
        HostMsg(0)->setText(QStringLiteral("[ Not enough Players to start game ]"));
        return;
    }
    m_showFireworks->Stop();
    // RoundIdx goes up before PtP is derived, so the first start of a game computes round 1.
    ++RoundIdx;
    m_draw->LockLeft = false;
    CanPlay = false;
    // The Rounds row marks the round in play.
    m_options->Redraw();
    PtP = InitialMinimum(znkGlobals::Options.Rounds(), RoundIdx);
    const QString starting = GameLine::Starting(RoundIdx, PtP);
    RoundOn = true;
    // The hand, books and discard image are cleared here only when a game was already on.
    if (GameOn) {
        m_discard->SetBackdrop(Assets::NoDiscard());
        m_hand->Reset();
        for (BookCanvas* book : m_books)
            ResetBook(book);
    }
    GameOn = true;
    WhoTurn.clear();
    ShuffleDeck();
    m_chat->Add(starting);

    // The host's own seat: the foot kept as eleven plain fields, the hand on the canvas.
    FootCanvas* own = Foot(0);
    own->Reset();
    own->Show(true);
    QStringList footFields;
    // The host's foot is dealt before its hand, and both before any remote seat, which fixes which
    // stock cards each receives.
    for (int k = 0; k < kDealt; ++k) {
        const int32_t card = DealCard();
        own->FootPoints += CardPoints(card);
        footFields << QString::number(card);
    }
    own->FootCards = footFields.join(u'|');
    for (int k = 0; k < kDealt; ++k)
        m_hand->Add(DealCard());
    m_hand->Sort(true);
    SendHandCount(0);

    const int joins = Choice(AppMenus::JoinOption());
    QList<int> waiting;
    // From round 2, when the join option is above 1, seats that have a name but a disabled label
    // are listed as waiting to join.
    if (RoundIdx > 1 && joins > 1) {
        for (int i = 1; i <= MaxPlayers && i < Seats; ++i) {
            if (!Foot(i)->uName.isEmpty() && PlayerName(i)->Disabled())
                waiting << i;
        }
    }
    auto waitingLines = [&](cSocket* sock) {
        for (int w : waiting)
            sock->Send(GameLine::Scor(PlayerName(w)->text(), GameLine::WaitingToJoin()));
    };

    std::array<QString, 5> choices;
    for (int row = 0; row < 5; ++row)
        choices[size_t(row)] = znkGlobals::Options.Cell(row, 0);
    const int black = Choice(AppMenus::BlackOption());
    const int red = Choice(AppMenus::RedOption());
    const QString pref = GameLine::Pref(choices, RoundIdx, PtP);
    const QString rbwp = GameLine::RBWP(black, red, Choice(AppMenus::WildOption()), Partners);

    for (int i = 1; i <= MaxPlayers && i < Seats; ++i) {
        FootCanvas* foot = Foot(i);
        LineControl* strike = Strike(i);
        PlayerText* label = PlayerName(i);
        foot->Reset();
        HostMsg(i)->setText(QString());
        if (foot->uName.isEmpty()) {
            foot->Show(false);
            label->Disable(true);
            label->setText(QStringLiteral("[ Waiting for Player ]"));
            strike->show();
            continue;
        }
        cSocket* sock = HostSocket ? HostSocket->Get(foot->uName) : nullptr;
        // A seat plays if its strike line is hidden, or in round 1, or when joins is 1. Any other
        // named seat only hears that a round started.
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
        // The remote foot is kept as a complete Deal line ready to send. DealFoot sends it
        // unchanged and reads its cards from field 4.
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
        // Only clients reporting Vers 0 get the books-to-go-out chat line.
        if (sock->Vers == 0)
            sock->Send(GameLine::Chat(GameLine::BooksToGoOut(black, red)));
        GameLine::Cards hand;
        for (int k = 0; k < kDealt; ++k) {
            const int32_t card = DealCard();
            hand << card;
            // The dealt hand is sent to the player and also recorded on the seat's foot canvas,
            // which CardLedger and the scoring read.
            foot->Add(card);
        }
        label->Disable(false);
        foot->Show(true);
        strike->hide();
        sock->Send(GameLine::GameDeal(hand));
        SendHandCount(i);
        // In singles, each player gets its own running score, empty before it has one, and the
        // waiting seats' lines.
        if (!Partners) {
            const QString name = label->text();
            sock->Send(GameLine::Scor(name, Scores.contains(name) ? GameLine::ScoreText(Scores.value(name)) : QString()));
            waitingLines(sock);
        }
    }

    if (isOnline && Login::Exists()) {
        // With joins at 0 and a seat still free, the host advertises itself again; otherwise it
        // only sends its status.
        if (joins == 0 && PlayerCount() < MaxPlayers + 1)
            Login::Instance()->SendHostMe(HostSocket && HostSocket->wasOnline);
        else
            Login::Instance()->SendStatus();
    }
    ChangeStart();
}

void Game::ChangeStart()
{
    using namespace znkGlobals;
    const int old = StartIdx;
    // In partners, the start moves by two and wraps: 0→2, 2→4→1, 1→3, 3→5→0, so the seats open in
    // the order 0, 2, 1, 3.
    if (Partners) {
        StartIdx += 2;
        StartIdx = StartIdx == 4 ? 1 : (StartIdx > 4 ? 0 : StartIdx);
    } else {
        // In singles, the start steps around seats 0..3 and skips struck seats. A seat with no
        // strike line counts as playing. The loop ends if it comes back to the old start.
        do {
            StartIdx = StartIdx + 1 > 3 ? 0 : StartIdx + 1;
        } while (StartIdx != old && Strike(StartIdx) && !Strike(StartIdx)->isHidden());
    }
    // Coming back to the old start means no other seat can open the round, so the turn is left as
    // it is.
    if (StartIdx == old) {
        HostMsg(0)->setText(QStringLiteral("[ Lost all Players ]"));
        return;
    }
    if (TurnIdx >= 0 && TurnIdx < Seats) {
        TurnColor(TurnIdx)->hide();
        PlayerName(TurnIdx)->SetTextColor(Qt::black);
    }
    // TurnIdx is set to the previous start, not the new one, before ChangeTurn runs.
    TurnIdx = old;
    ChangeTurn();
}

void Game::DealFoot()
{
    using namespace znkGlobals;
    const int t = TurnIdx;
    FootCanvas* foot = Foot(t);
    // Acts only on a remote seat whose foot is still enabled and still holds a Deal line; any
    // other call does nothing.
    if (t < 1 || t >= Seats || !foot->Enabled || !foot->FootCards.startsWith(GameLine::Head::Deal))
        return;
    NoUndo(t);
    const LineFields fields(foot->FootCards);
    for (int k = 4; k <= fields.Count(); ++k)
        foot->Add(fields.Number(k));
    if (cSocket* sock = HostSocket ? HostSocket->Get(foot->uName) : nullptr)
        sock->Send(foot->FootCards);
    // The line, its points and Enabled are cleared, so the foot is neither dealt again nor counted
    // as unplayed when scoring.
    foot->FootCards.clear();
    foot->FootPoints = 0;
    foot->Enabled = false;
    foot->Update();
}
