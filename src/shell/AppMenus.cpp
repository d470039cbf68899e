/*
 * Looks up named items of the shared Login menu bar afresh on each call, searching from the bar
 * with MenuItem::Find.
 */
#include "shell/AppMenus.h"

#include "shell/LoginMenubar.h"
#include "shell/MenuItem.h"

MenuItem* AppMenus::Bar()
{
    return LoginMenubar::Instance();
}

MenuItem* AppMenus::ChatMenu()
{
    return Bar()->Find(QStringLiteral("ChatMenu"));
}

MenuItem* AppMenus::JoinOption()
{
    return Bar()->Find(QStringLiteral("JoinOption"));
}

MenuItem* AppMenus::WildOption()
{
    return Bar()->Find(QStringLiteral("WildOption"));
}

MenuItem* AppMenus::RedOption()
{
    return Bar()->Find(QStringLiteral("RedOption"));
}

MenuItem* AppMenus::BlackOption()
{
    return Bar()->Find(QStringLiteral("BlackOption"));
}

MenuItem* AppMenus::OptionsMenu()
{
    // With no bar this yields null rather than searching.
    return Bar() ? Bar()->Find(QStringLiteral("OptionsMenu")) : nullptr;
}

int AppMenus::Choice(const MenuItem* rule)
{
    // A missing rule item reads as choice 0, the same as its first item's Tag.
    return rule ? rule->TagNumber() : 0;
}
