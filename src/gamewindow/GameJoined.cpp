/*
 * Forwards the joined player's link calls and socket events, unchanged, to m_joined. As
 * JoinedTable, it lets that link set the table state: HasPref records that the rules arrived,
 * CanPlay that the initial meld is made, and PtP holds the meld minimum. Lobby accessors ask the
 * current Login window and return null, an empty string or nullopt when there is none.
 */
#include "gamewindow/Game.h"

#include "gamewindow/LoginHooks.h"
#include "protocol/JoinedLink.h"
#include "melding/PileRule.h"

// The joined player's link lives in JoinedLink; the table keeps its public names.

bool Game::Joined() const { return m_joined->Joined(); }
void Game::EndHostLink() { m_joined->EndHostLink(); }
void Game::SetHashType(const QString& letter) { m_joined->SetHashType(letter); }
void Game::ClientSend(const QString& line) { m_joined->ClientSend(line); }
void Game::ClientSock(const QString& text) { m_joined->ClientSock(text); }
void Game::ClientSockCmd(const QString& cmd, const QString& data) { m_joined->ClientSockCmd(cmd, data); }
void Game::LogError(int32_t code) { m_joined->LogError(code); }
void Game::LinkLost(int32_t code) { m_joined->LinkLost(code); }

void Game::Client_HashReceived(const QString& letter) { m_joined->Client_HashReceived(letter); }
void Game::Client_ErrReceived(const QString& text) { m_joined->Client_ErrReceived(text); }
void Game::Client_CmdReceived(const QString& command, const QString& data) { m_joined->Client_CmdReceived(command, data); }
void Game::Client_Disconnected() { m_joined->Client_Disconnected(); }
void Game::Client_ZNKConnected() { m_joined->Client_ZNKConnected(); }
void Game::Client_ErrFlood() { m_joined->Client_ErrFlood(); }

// --- JoinedTable

bool Game::RulesReceived() const { return HasPref; }
// m_joined calls this once the host's rules are in; RulesReceived reads the same HasPref.
void Game::SetRulesReceived(bool on) { HasPref = on; }
bool Game::InitialMeldMade() const { return CanPlay; }
void Game::SetInitialMeldMade(bool on) { CanPlay = on; }
// The same PtP is what the host's JudgePickUp, JudgeMeld and JudgeDiscard pass to MoveCheck.
void Game::SetMeldMinimum(int32_t points) { PtP = points; }
// Unlike ApplyMeld, the Meld that AddBook returns is dropped here.
void Game::LayMeld(const GameLine::BookData& meld) { AddBook(meld); }

// Only PileRule decides, from the pile size, the top card and the threes and discards rule
// choices; no table state is read.
bool Game::PileOpen(int pileSize, int32_t top, int threesChoice, int discardsChoice) const
{
    return PileRule::Open(pileSize, top, threesChoice, discardsChoice);
}

// The Login window always exists while a table plays; the guards only keep a bare table safe.
bool Game::LobbyOpen() const { return LoginHooks::Current() != nullptr; }

// Does nothing without a Login window.
void Game::HideLobby()
{
    if (LoginHooks* login = LoginHooks::Current())
        login->HideWindow();
}

RegExField* Game::LobbyJoinName() const
{
    return LoginHooks::Current() ? LoginHooks::Current()->JoinName() : nullptr;
}

RegExField* Game::LobbyEntry() const
{
    return LoginHooks::Current() ? LoginHooks::Current()->PlixSend() : nullptr;
}

QPushButton* Game::LobbyJoinButton() const
{
    return LoginHooks::Current() ? LoginHooks::Current()->JoinButton() : nullptr;
}

QString Game::LobbyLastJoin() const
{
    return LoginHooks::Current() ? LoginHooks::Current()->LastJoinText() : QString();
}

// Without a Login window the result is nullopt, not an empty string.
std::optional<QString> Game::TakeLobbyJoinPassword()
{
    return LoginHooks::Current() ? LoginHooks::Current()->TakeJoinPassword() : std::nullopt;
}
