#include "gamewindow/Game.h"

#include "widgets/FootCanvas.h"

// PLACEHOLDER: stand-ins for the book table's and the round flow's methods, removed when
// those arrive.

void Game::AddBook(const QString&)
{
}

void Game::RemoveBook(const QString&)
{
}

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
