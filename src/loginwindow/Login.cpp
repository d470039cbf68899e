#include "loginwindow/Login.h"

#include <QMenuBar>

#include "gamewindow/Game.h"
#include "loginwindow/LoginMenubar.h"
#include "shell/PrefClass.h"

namespace {
Login* g_login = nullptr;
}

Login* Login::Instance()
{
    if (!g_login) {
        g_login = new Login();
        g_login->EventOpen();
    }
    return g_login;
}

bool Login::Exists()
{
    return g_login != nullptr;
}

Login::Login()
{
    setWindowTitle(QStringLiteral("ZNK Connect"));
    LoginMenubar::Instance()->AttachTo(menuBar());
    resize(640, 420);
}

Login::~Login() = default;

void Login::EventOpen()
{
    m_prefs = std::make_unique<PrefClass>(QStringLiteral("ZNK27 Pref"));
    Game::Instance();
}
