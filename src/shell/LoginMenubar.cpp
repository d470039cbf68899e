/*
 * Builds the application's single menu bar, created on first use and destroyed by Release, with
 * File, Edit, Options and Chat menus added in that order. Each UntitledN step appends a menu, then
 * finds it again by name to fill it. The Options menu gets one submenu per RuleTable entry, whose
 * items carry their position as Tag; AppMenus::Choice reads that Tag as the rule's choice.
 */
#include "shell/LoginMenubar.h"

#include "shell/EditMenuItem.h"
#include "shell/QuitMenuItem.h"
#include "shell/znkGlobals.h"

namespace {
LoginMenubar* g_bar = nullptr;
}

LoginMenubar* LoginMenubar::Instance()
{
    // The bar is created on demand, so after Release the next call builds a fresh one.
    if (!g_bar)
        g_bar = new LoginMenubar();
    return g_bar;
}

void LoginMenubar::Release()
{
    delete g_bar;
    g_bar = nullptr;
}

LoginMenubar::LoginMenubar() : MenuItem(QStringLiteral("LoginMenubar"))
{
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
}

void LoginMenubar::Untitled1()
{
    Append(new MenuItem(QStringLiteral("FileMenu"), QStringLiteral("&File")));
    MenuItem* file = Find(QStringLiteral("FileMenu"));
    file->Append(new MenuItem(QStringLiteral("FileAboutZNK"), QStringLiteral("About ZNK...")));
    file->Append(new QuitMenuItem(QStringLiteral("FileQuit"), QStringLiteral("Quit"), -1, QStringLiteral("Cmd+Q")));
}

void LoginMenubar::Untitled2()
{
    // Edit and Options are created with the fifth argument false, unlike File and Chat.
    Append(new MenuItem(QStringLiteral("EditMenu"), QStringLiteral("&Edit"), -1, {}, false));
    MenuItem* edit = Find(QStringLiteral("EditMenu"));
    edit->Append(new EditMenuItem(EditMenuItem::Cut, QStringLiteral("EditCut"), QStringLiteral("Cut"), QStringLiteral("Cmd+X")));
    edit->Append(new EditMenuItem(EditMenuItem::Copy, QStringLiteral("EditCopy"), QStringLiteral("Copy"), QStringLiteral("Cmd+C")));
    edit->Append(new EditMenuItem(EditMenuItem::Paste, QStringLiteral("EditPaste"), QStringLiteral("Paste"), QStringLiteral("Cmd+V")));
    edit->Append(new EditMenuItem(EditMenuItem::Clear, QStringLiteral("EditClear"), QStringLiteral("Clear")));
}

void LoginMenubar::Untitled3()
{
    Append(new MenuItem(QStringLiteral("OptionsMenu"), QStringLiteral("Options"), -1, {}, false));
    MenuItem* options = Find(QStringLiteral("OptionsMenu"));
    for (const RuleInfo& rule : znkGlobals::RuleTable) {
        options->Append(new MenuItem(QLatin1String(rule.name), QLatin1String(rule.caption)));
        MenuItem* parent = options->Find(QLatin1String(rule.name));
        for (int k = 0; k < rule.items.size(); ++k)
            parent->Append(new MenuItem(QLatin1String(rule.itemName), QLatin1String(rule.items[k]), k, {}, false));
    }
}

void LoginMenubar::Untitled4()
{
    Append(new MenuItem(QStringLiteral("ChatMenu"), QStringLiteral("Chat")));
    MenuItem* chat = Find(QStringLiteral("ChatMenu"));
    // Both chat items share the name ChatPref, with On as Tag 0 and Off as Tag 1.
    chat->Append(new MenuItem(QStringLiteral("ChatPref"), QStringLiteral("On"), 0));
    chat->Append(new MenuItem(QStringLiteral("ChatPref"), QStringLiteral("Off"), 1));
}
