#include "loginwindow/Login.h"

// The Login window's handlers whose behaviour comes with joining. Each is bound where the
// window is built; until its code is written it does nothing. A subsystem that fills one moves
// it to its own folder.

// --- Control events

void Login::JoinButton_Action()
{
}
