/*
 * Builds the one menu bar lazily. Instance creates it on the first call, and Release deletes it
 * and clears the pointer so a later Instance builds a fresh one. The constructor appends the File,
 * Edit and Game menus in that order. Each builder appends a top item, finds it by name and hangs
 * its entries under it.
 */
#include "gamewindow/GameMenubar.h"

#include "shell/EditMenuItem.h"
#include "shell/QuitMenuItem.h"

namespace {
GameMenubar* g_bar = nullptr;

// Wraps Latin-1 literals into a MenuItem. By default it has index -1, no shortcut and autoEnable
// on.
MenuItem* NewItem(const char* name, const char* text, int index = -1, const char* shortcut = "",
               bool autoEnable = true)
{
    return new MenuItem(QLatin1String(name), QLatin1String(text), index, QLatin1String(shortcut), autoEnable);
}
} // namespace

GameMenubar* GameMenubar::Instance()
{
    if (!g_bar)
        g_bar = new GameMenubar();
    return g_bar;
}

void GameMenubar::Release()
{
    // Deleting null does nothing, so Release before any Instance, or twice, only resets the
    // pointer.
    delete g_bar;
    g_bar = nullptr;
}

GameMenubar::GameMenubar() : MenuItem(QStringLiteral("GameMenubar"))
{
    Untitled0();
    Untitled1();
    Untitled3();
}

void GameMenubar::Untitled0()
{
    Append(NewItem("FileMenu", "&File"));
    // Looked up by the name appended just above; the two strings must match or file is null.
    MenuItem* file = Find(QStringLiteral("FileMenu"));
    file->Append(NewItem("FileConnect", "Connect...", -1, "Cmd+N"));
    file->Append(NewItem("UntitledMenu2", "-"));
    file->Append(NewItem("FileSize", "Size"));
    MenuItem* size = file->Find(QStringLiteral("FileSize"));
    // The three entries share one name and differ only by index 0, 1 and 2 in menu order; Sound
    // and Partner Foot work the same way with 0 and 1.
    size->Append(NewItem("SizePref", "Small", 0));
    size->Append(NewItem("SizePref", "Medium", 1));
    size->Append(NewItem("SizePref", "Large", 2));
    file->Append(NewItem("FileSound", "Sound"));
    MenuItem* sound = file->Find(QStringLiteral("FileSound"));
    sound->Append(NewItem("SoundPref", "On", 0));
    sound->Append(NewItem("SoundPref", "Off", 1));
    file->Append(NewItem("FilePartnerFoot", "Partner Foot"));
    MenuItem* foot = file->Find(QStringLiteral("FilePartnerFoot"));
    foot->Append(NewItem("FootPref", "Required", 0));
    foot->Append(NewItem("FootPref", "Optional", 1));
    file->Append(NewItem("UntitledSeparator", "-"));
    file->Append(NewItem("FileAboutZNK", "About ZNK..."));
    // Quit is a QuitMenuItem of its own, not a plain item.
    file->Append(new QuitMenuItem(QStringLiteral("FileQuit"), QStringLiteral("Quit"), -1, QStringLiteral("Cmd+Q")));
}

void GameMenubar::Untitled1()
{
    Append(NewItem("EditMenu", "&Edit"));
    MenuItem* edit = Find(QStringLiteral("EditMenu"));
    // Each edit entry is given its action kind; Clear alone has no shortcut.
    edit->Append(new EditMenuItem(EditMenuItem::Cut, QStringLiteral("EditCut"), QStringLiteral("Cut"), QStringLiteral("Cmd+X")));
    edit->Append(new EditMenuItem(EditMenuItem::Copy, QStringLiteral("EditCopy"), QStringLiteral("Copy"), QStringLiteral("Cmd+C")));
    edit->Append(new EditMenuItem(EditMenuItem::Paste, QStringLiteral("EditPaste"), QStringLiteral("Paste"), QStringLiteral("Cmd+V")));
    edit->Append(new EditMenuItem(EditMenuItem::Clear, QStringLiteral("EditClear"), QStringLiteral("Clear")));
}

void GameMenubar::Untitled3()
{
    Append(NewItem("GameMenu", "Game"));
    MenuItem* game = Find(QStringLiteral("GameMenu"));
    // The game commands pass autoEnable as false, unlike the File entries.
    game->Append(NewItem("NextRound", "Next Round", -1, "", false));
    game->Append(NewItem("UntitledMenu1", "-", -1, "", false));
    game->Append(NewItem("GameStart", "Start Game", -1, "", false));
    game->Append(NewItem("GameStop", "Stop Game", -1, "", false));
    game->Append(NewItem("UntitledMenu0", "-"));
    game->Append(NewItem("AddAuto", "Add AutoPlayer", -1, "", false));
}
