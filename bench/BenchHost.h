#pragma once

#include "gamewindow/Game.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"
#include "widgets/PlayerText.h"

// The benchmarks' hosting table: "Hosty" at seat 0 of up to four, every rule at its first
// choice, hosting through `server` (not listening yet).
inline void SeatBenchHost(Game* game, cServer& server)
{
    using namespace znkGlobals;
    HostSocket = &server;
    isHost = true;
    MaxPlayers = 3;
    MaxUsers = 4;
    PlayerList[0] = QStringLiteral("Hosty");
    game->PlayerName(0)->setText(PlayerList[0]);
    for (int row = 0; row < 5; ++row)
        Options.SetCell(row, 0, QStringLiteral("0"));
}
