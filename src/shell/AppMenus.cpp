#include "shell/AppMenus.h"

#include "shell/LoginMenubar.h"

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
