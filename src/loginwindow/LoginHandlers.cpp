#include "loginwindow/Login.h"

#include <QPainter>

// The Login window's handlers whose behaviour comes with the connect panel, hosting, joining,
// the lobby and the rule choices. Each is bound where the window is built; until its code is
// written it does nothing (and reports a menu choice as handled). A subsystem that fills one
// moves it to its own folder.

// --- Control events

bool Login::ConnectPanel_MouseDown(int, int)
{
    return false;
}

void Login::ConnectPanel_Change()
{
}

bool Login::JoinButton_MouseDown(int, int)
{
    return false;
}

void Login::JoinButton_Action()
{
}

void Login::JoinName_TextChanged()
{
}

bool Login::HostButton_MouseDown(int, int)
{
    return false;
}

void Login::HostButton_Action()
{
}

void Login::HostName_TextChanged()
{
}

void Login::JoinIP_TextChanged()
{
}

void Login::JoinIP_GotFocus()
{
}

void Login::HostPass_TextChanged()
{
}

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

// --- Menu commands

bool Login::FileAboutZNK_Action()
{
    return true;
}

bool Login::rPointsPref_Action(int)
{
    return true;
}

bool Login::bPointsPref_Action(int)
{
    return true;
}

bool Login::ThreesPref_Action(int)
{
    return true;
}

bool Login::DiscardPref_Action(int)
{
    return true;
}

bool Login::MaxPref_Action(int)
{
    return true;
}

bool Login::ChatPref_Action(int)
{
    return true;
}

bool Login::DecksPref_Action(int)
{
    return true;
}

bool Login::JoinPref_Action(int)
{
    return true;
}

bool Login::BlackPref_Action(int)
{
    return true;
}

bool Login::RedPref_Action(int)
{
    return true;
}

bool Login::WildPref_Action(int)
{
    return true;
}

bool Login::SpeedPref_Action(int)
{
    return true;
}
