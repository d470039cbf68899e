#include "gamewindow/Game.h"

#include "shell/znkGlobals.h"

namespace {
Game* g_game = nullptr;
}

Game* Game::Instance()
{
    if (!g_game) {
        g_game = new Game();
        g_game->EventOpen();
    }
    return g_game;
}

bool Game::Exists()
{
    return g_game != nullptr;
}

Game::Game()
{
    setWindowTitle(QStringLiteral("Quillory [Offline]"));
    resize(630, 517);
    znkGlobals::Table = this;
}

void Game::EventOpen()
{
}

void Game::ChatAdd(const QString& line)
{
    ChatLines.append(line);
}

void Game::ShowNoDiscard()
{
}
