#include "loginwindow/Login.h"

#include <QPainter>

// The Login window's handlers whose behaviour comes with the connect panel, hosting, joining
// and the lobby. Each is bound where the window is built; until its code is
// written it does nothing (and reports a menu choice as handled). A subsystem that fills one
// moves it to its own folder.

// --- Control events

void Login::OnlinePlayers_Open()
{
}

void Login::OnlinePlayers_Change()
{
}

bool Login::OnlinePlayers_CellClick(int, int, int, int)
{
    return false;
}

bool Login::HostOptions_MouseDown(int, int)
{
    return false;
}

bool Login::HostOptions_CellTextPaint(QPainter&, int, int, int, int)
{
    return false;
}

void Login::HostOptions_Open()
{
}

void Login::PlixSock_ErrReceived(const QString&)
{
}

void Login::PlixSock_CmdReceived(const QString&, const QString&)
{
}

void Login::PlixSock_Disconnected()
{
}

void Login::PlixSock_ZNKConnected()
{
}

void Login::PlixSock_ErrFlood()
{
}

void Login::OnlineHosts_Open()
{
}

void Login::OnlineHosts_Change()
{
}

void Login::PlixSend_EnterKey()
{
}

void Login::Online_Pushed()
{
}

bool Login::Online_MouseDown(int, int)
{
    return false;
}

void Login::Offline_Pushed()
{
}

bool Login::Offline_MouseDown(int, int)
{
    return false;
}

void Login::PlixChat_Opened()
{
}

bool Login::PlixChat_KeyDown(const QString&)
{
    return false;
}
