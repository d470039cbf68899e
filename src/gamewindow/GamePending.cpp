#include "gamewindow/Game.h"

#include "protocol/PlixSocket.h"

// PLACEHOLDERS, replaced when the round flow and the joined player's link are merged.

void Game::ClientSend(const QString& line)
{
    if (m_client->Port() != 0 && m_client->IsConnected())
        m_client->Send(line);
}
