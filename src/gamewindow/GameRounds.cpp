/*
 * Forwards each round call of the Game window to the method of the same name on m_rounds, and
 * passes the window's requests on to the Login window through the registered LoginHooks.
 */
#include "gamewindow/Game.h"

#include "gamewindow/LoginHooks.h"
#include "rounds/RoundFlow.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"

// The round flow's public face on the window, and what the flow asks of the window.

QString Game::HandCount(int seat) const { return m_rounds->HandCount(seat); }
void Game::SendHandCount(int seat) { m_rounds->SendHandCount(seat); }
void Game::ChangeTurn() { m_rounds->ChangeTurn(); }
void Game::StopGame(bool all) { m_rounds->StopGame(all); }
void Game::SendScores(const QString& outName) { m_rounds->SendScores(outName); }
void Game::SendPartScores(const QString& outName) { m_rounds->SendPartScores(outName); }
void Game::ShowOut(int seat) { m_rounds->ShowOut(seat); }
void Game::StartGame() { m_rounds->StartGame(); }
void Game::ChangeStart() { m_rounds->ChangeStart(); }
void Game::DealFoot() { m_rounds->DealFoot(); }
void Game::OutOfCards() { m_rounds->OutOfCards(); }
void Game::DrawTwo() { m_rounds->DrawTwo(); }

// Each Login call does nothing while no Login window is registered (Current() is null), so it may
// be made whatever the Login window's state.
void Game::LoginSendHostMe(bool star)
{
    if (LoginHooks* login = LoginHooks::Current())
        login->SendHostMe(star);
}

void Game::LoginSendStatus()
{
    if (LoginHooks* login = LoginHooks::Current())
        login->SendStatus();
}

void Game::LoginResetJoin()
{
    if (LoginHooks* login = LoginHooks::Current())
        login->ResetJoin();
}

void Game::LoginEnableOffline()
{
    if (LoginHooks* login = LoginHooks::Current())
        login->EnableOffline();
}
