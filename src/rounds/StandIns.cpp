#include "gamewindow/Game.h"

// STAND-IN: minimal forms of the initial-meld check, so a round runs before that work is
// merged. Removed on the merge.

bool Game::CanMeld(bool)
{
    return CanPlay;
}

void Game::CheckMeld()
{
}
