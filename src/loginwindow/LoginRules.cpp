#include "loginwindow/Login.h"

#include "gamewindow/Game.h"
#include "protocol/cServer.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/PrefClass.h"
#include "shell/znkGlobals.h"
#include "widgets/TabPanel.h"

// The rule menus: which choices may be made, their interlocks, and each accepted choice stored
// at once and handed to the table.

namespace {

constexpr int kHostTab = 1;
constexpr int kPartners = 3;

void EnableSubmenu(MenuItem* options, int n)
{
    MenuItem* submenu = options->Item(n);
    for (int j = 0; submenu && j < submenu->Count(); ++j)
        submenu->Item(j)->Enable();
}

// Moves the check mark, sets the Tag and stores the choice. false for an index the submenu
// does not have; the store keeps the menu and the file in step.
bool Choose(Login* login, MenuItem* parent, int i)
{
    PrefClass* prefs = login->Prefs();
    if (!prefs || !parent || !parent->Item(i))
        return false;
    prefs->SetMenu(parent, i);
    return true;
}

bool Refuse()
{
    Platform::Get().Beep();
    return true;
}

} // namespace

void Login::Event_EnableMenuItems()
{
    using namespace znkGlobals;
    // A joined game is played by the host's rules, and a table that is open keeps its own
    // except for who may join and how fast the robots play.
    if (m_connectPanel->Value() != kHostTab)
        return;
    MenuItem* options = OptionsMenu();
    EnableSubmenu(options, JoinsRule);
    EnableSubmenu(options, AutoSpeedRule);
    if (isHost || GameOn)
        return;
    for (int n = DecksRule; n <= PlayersRule; ++n)
        EnableSubmenu(options, n);
}

bool Login::DecksPref_Action(int index)
{
    if (Choose(this, DecksOption(), index))
        Game::Instance()->SetPref(znkGlobals::DecksRule, index);
    return true;
}

bool Login::rPointsPref_Action(int index)
{
    if (Choose(this, rPointsOption(), index))
        Game::Instance()->SetPref(znkGlobals::RoundsRule, index);
    return true;
}

bool Login::bPointsPref_Action(int index)
{
    if (Choose(this, bPointsOption(), index))
        Game::Instance()->SetPref(znkGlobals::BooksRule, index);
    return true;
}

bool Login::ThreesPref_Action(int index)
{
    // Threes are played only without a wild book, which shares their slot.
    if (index == 0 && WildOption()->TagNumber() != 0)
        return Refuse();
    if (Choose(this, ThreesOption(), index))
        Game::Instance()->SetPref(znkGlobals::ThreesRule, index);
    return true;
}

bool Login::DiscardPref_Action(int index)
{
    if (Choose(this, DiscardOption(), index))
        Game::Instance()->SetPref(znkGlobals::DiscardsRule, index);
    return true;
}

bool Login::BlackPref_Action(int index)
{
    if (Choose(this, BlackOption(), index))
        Game::Instance()->SetLocalRBWP();
    return true;
}

bool Login::RedPref_Action(int index)
{
    if (Choose(this, RedOption(), index))
        Game::Instance()->SetLocalRBWP();
    return true;
}

bool Login::WildPref_Action(int index)
{
    // While threes are played the wild book stays off, "No" included, so the two never meet.
    if (ThreesOption()->TagNumber() < 1)
        return Refuse();
    if (Choose(this, WildOption(), index))
        Game::Instance()->SetLocalRBWP();
    return true;
}

bool Login::MaxPref_Action(int index)
{
    using znkGlobals::Partners;
    if (!MaxPref(index))
        return true;
    const bool before = Partners;
    if (index >= kPartners) {
        // Partnerships are made before the start: nobody joins later.
        Choose(this, JoinOption(), 0);
        Partners = true;
    } else {
        Partners = false;
    }
    Choose(this, MaxOption(), index);
    if (Partners != before)
        Game::Instance()->ShowPartners(Partners);
    return true;
}

bool Login::JoinPref_Action(int index)
{
    using namespace znkGlobals;
    if (MaxOption()->TagNumber() >= kPartners)
        return Refuse();
    if (!Choose(this, JoinOption(), index))
        return true;
    // While a game runs the lobby's count of open seats depends on Joins.
    if (GameOn && isOnline && isHost && PlayerCount() < MaxPlayers + 1)
        SendHostMe(HostSocket && HostSocket->wasOnline);
    return true;
}

bool Login::SpeedPref_Action(int index)
{
    if (Choose(this, SpeedOption(), index))
        Game::Instance()->SetSpeedPref(index);
    return true;
}

bool Login::ChatPref_Action(int index)
{
    DockChat(index);
    if (m_prefs)
        m_prefs->Set(QStringLiteral("Chat"), ChatMenu()->Tag.toString());
    return true;
}

void Login::DockChat(int choice)
{
    if (choice == 0 || choice == 1) {
        MenuItem* chat = ChatMenu();
        if (MenuItem* old = ChatPref(chat->TagNumber()))
            old->SetChecked(false);
        chat->Tag = QString::number(choice);
        ChatPref(choice)->SetChecked(true);
    }
    DockChatLobby(choice);
}
