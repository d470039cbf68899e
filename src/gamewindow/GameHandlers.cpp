#include "gamewindow/Game.h"

#include <QPainter>
#include <QTimer>

// The Game window's handlers whose behaviour comes with the melding, protocol, robot and round
// code. Each is bound where the window is built; until its
// code is written it does nothing (and reports a menu choice as handled). A subsystem that
// fills one moves it to its own folder.

// --- Control events

void Game::AutoPlayer_ErrReceived(int, const QString&)
{
}

void Game::AutoPlayer_Disconnected(int)
{
}

void Game::AutoPlayer_CmdReceived(int, const QString&, const QString&)
{
}

void Game::AutoPlayer_ZNKConnected(int)
{
}

void Game::AutoTimer_Action(int k)
{
    // Nothing is queued for any robot yet, so the timer stops at its first tick.
    if (QTimer* timer = AutoTimer(k))
        timer->stop();
}
