#include "gamewindow/Game.h"

#include <QPainter>

// The Game window's handlers whose behaviour comes with the melding, protocol, robot and round
// code. Each is bound where the window is built; until its
// code is written it does nothing (and reports a menu choice as handled). A subsystem that
// fills one moves it to its own folder.

// --- Control events

bool Game::Books_MouseDown(int, int, int)
{
    return false;
}

bool Game::Discard_MouseDown(int, int)
{
    return false;
}

void Game::Discard_Paint(QPainter&)
{
}

void Game::Draw_Action()
{
}

