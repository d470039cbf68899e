#pragma once

#include "shell/MenuItem.h"

// The Quit item of a menu bar: runs the application's one quit sequence, whichever window's
// bar it sits in.
class QuitMenuItem : public MenuItem
{
    Q_OBJECT
public:
    using MenuItem::MenuItem;
    bool Trigger() override;
};
