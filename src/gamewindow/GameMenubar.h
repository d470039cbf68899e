#pragma once

#include "shell/MenuItem.h"

// The Game window's menu bar (File, Edit, Game). Built once; only check marks and enabled
// states change afterwards.
class GameMenubar : public MenuItem
{
    Q_OBJECT
public:
    static GameMenubar* Instance();
    static void Release();

private:
    GameMenubar();
    void Untitled0();
    void Untitled1();
    void Untitled3();
};
