#include "gamewindow/Game.h"

#include <QAbstractSocket>
#include <QTcpSocket>

#include "gamewindow/LoginHooks.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "robot/AutoSocket.h"
#include "shell/AppMenus.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"

// The Game menu's hosting commands and the File menu's way back to the Login window.

bool Game::GameStart_Action()
{
    StartGame();
    return true;
}

bool Game::NextRound_Action()
{
    StartGame();
    return true;
}

bool Game::GameStop_Action()
{
    StopGame(false);
    if (LoginHooks* login = LoginHooks::Current())
        login->SendStatus();
    return true;
}

bool Game::FileConnect_Action()
{
    LoginHooks* login = LoginHooks::Current();
    if (!login)
        return true;
    login->BringForward();
    // Hiding the window told the lobby the player had left its chat.
    const MenuItem* chat = AppMenus::ChatMenu();
    if (znkGlobals::isOnline && chat && chat->TagNumber() == 0)
        login->PlixSock()->Send(QStringLiteral("ChatMe"));
    return true;
}

bool Game::FileAboutZNK_Action()
{
    LoginHooks* login = LoginHooks::Current();
    if (!login)
        return true;
    login->HideWindow();
    Platform::Get().OpenUrl(login->AboutPage());
    return true;
}

bool Game::AddAuto_Action()
{
    if (!znkGlobals::isHost)
        return true;
    for (PlixSocket* robot : m_autoPlayer) {
        // A robot still connecting is as busy as one seated: asking it again would abort it.
        if (robot->Socket()->state() == QAbstractSocket::UnconnectedState) {
            znkGlobals::HostSocket->ConnectOwn(robot);
            break;
        }
    }
    return true;
}
