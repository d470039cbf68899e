#include "gamewindow/Game.h"

#include "widgets/FootCanvas.h"

// PLACEHOLDER: stand-ins for the initial-meld check's and the round flow's methods, removed when
// those arrive.

bool Game::CanMeld(bool)
{
    return CanPlay;
}

void Game::CheckMeld()
{
}

void Game::ShowOut(int seat)
{
    if (FootCanvas* foot = Foot(seat)) {
        foot->UseFocusRing = true;
        foot->Update();
    }
}
