#include "gamewindow/Game.h"

#include "protocol/PlixSocket.h"

// PLACEHOLDER, replaced when the joined player's link is merged.

void Game::ClientSend(const QString& line)
{
    if (m_client->Port() != 0 && m_client->IsConnected())
        m_client->Send(line);
}
