#include "gamewindow/Game.h"

#include "shell/znkGlobals.h"

// STAND-IN: minimal forms of the initial-meld check and the round scoring, so a round runs
// before they are merged. Removed on that merge.

bool Game::CanMeld(bool)
{
    return CanPlay;
}

void Game::CheckMeld()
{
}

void Game::SendScores(const QString&)
{
    znkGlobals::RoundOn = false;
}
