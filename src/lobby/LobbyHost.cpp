#include "loginwindow/Login.h"

#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"

// The local host's entry in the lobby.

void Login::SendHostMe(bool)
{
}

void Login::SendStatus()
{
}
