/*
 * Keeps the registered Login window, which is null until SetCurrent is called.
 */
#include "gamewindow/LoginHooks.h"

namespace {
LoginHooks* g_current = nullptr;
}

LoginHooks* LoginHooks::Current()
{
    return g_current;
}

void LoginHooks::SetCurrent(LoginHooks* login)
{
    g_current = login;
}
