#pragma once

#include "shell/MenuItem.h"

// The Login window's menu bar (File, Edit, Options, Chat), which is also the application's.
// The Options menu is the one table of game rules: eleven submenus in OptionIndex order.
class LoginMenubar : public MenuItem
{
    Q_OBJECT
public:
    static LoginMenubar* Instance();
    static void Release();

private:
    LoginMenubar();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
};
