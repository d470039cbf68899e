/*
 * Holds the window whose controls it works on; the window must outlive it.
 */
#include "lobby/LobbyClient.h"

#include <QPixmap>

#include "lobby/LobbyWindow.h"

LobbyClient::LobbyClient(LobbyWindow& window) : m_window(window) {}

LobbyClient::~LobbyClient() = default;
