#pragma once

class MenuItem;

// The application's menu bar, which is the Login menu bar, and the items of it that the
// game code reads from anywhere. Each call searches the bar afresh; nothing is cached.
class AppMenus
{
public:
    static MenuItem* Bar();
    static MenuItem* ChatMenu();
    static MenuItem* JoinOption();
    static MenuItem* WildOption();
    static MenuItem* RedOption();
    static MenuItem* BlackOption();
    // The rule submenus' parent; null without a bar.
    static MenuItem* OptionsMenu();
    // The item chosen in a rule submenu (its Tag); 0 without the submenu.
    static int Choice(const MenuItem* rule);
};
