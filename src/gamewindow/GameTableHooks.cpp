/*
 * Lets the host's seat and relay helpers read and change the seat row: name labels, host notes,
 * scores, strike lines, feet and books. It also gives them the round minimum PtP and passes a
 * status report on to the Login window.
 */
#include "gamewindow/Game.h"

#include "gamewindow/LoginHooks.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/LineControl.h"
#include "widgets/PlayerText.h"

// The seat row and scores as the host's seat and relay helpers reach them through TableHooks.

QString Game::SeatName(int seat) const
{
    return PlayerName(seat)->text();
}

void Game::SetSeatName(int seat, const QString& text)
{
    PlayerName(seat)->setText(text);
}

bool Game::SeatGreyed(int seat) const
{
    return PlayerName(seat)->Disabled();
}

void Game::SetSeatNote(int seat, const QString& text)
{
    HostMsg(seat)->setText(text);
}

void Game::ShowStrike(int seat, bool shown)
{
    // Seat 0 has no strike line.
    if (LineControl* line = Strike(seat))
        line->setVisible(shown);
}

void Game::ClearSeat(int seat)
{
    FootCanvas* foot = Foot(seat);
    // A cleared seat that holds the turn loses its focus ring.
    if (seat == znkGlobals::TurnIdx)
        foot->UseFocusRing = false;
    PlayerName(seat)->Disable(false);
    HostMsg(seat)->setText(QString());
    ScoreMsg(seat)->setText(QString());
    // HostTable::FootTaken reads Enabled false as taken.
    foot->Enabled = false;
    foot->Update();
    for (int b = 0; b < 12; ++b)
        ResetBook(Books(seat * 12 + b));
    // ShowStrike skips seat 0, which has no line.
    ShowStrike(seat, true);
}

void Game::ForgetFootOwner(int seat)
{
    // Only the owner's name goes; PlayerName_MouseDown opens no host menu for a foot with an empty
    // uName.
    Foot(seat)->uName.clear();
}

void Game::ShowScore(int seat, const QString& text)
{
    ScoreMsg(seat)->setText(text);
}

int32_t Game::RoundMinimum() const
{
    return PtP;
}

// Nothing is sent while no Login window is registered.
void Game::SendStatus()
{
    if (LoginHooks* login = LoginHooks::Current())
        login->SendStatus();
}
