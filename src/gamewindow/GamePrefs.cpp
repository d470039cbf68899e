#include "gamewindow/Game.h"

#include <QTimer>

#include "gamewindow/LoginHooks.h"
#include "protocol/PlixSocket.h"
#include "shell/AppMenus.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/PrefClass.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

// The Login window keeps the one store; the table is built inside its start-up.
PrefClass* Prefs()
{
    LoginHooks* login = LoginHooks::Current();
    return login ? login->Prefs() : nullptr;
}

int32_t StoredNumber(const char* key)
{
    PrefClass* prefs = Prefs();
    return prefs ? znkGlobals::LeadingNumber(prefs->Get(QLatin1String(key))) : 0;
}

void StoreText(const char* key, const QString& value)
{
    if (PrefClass* prefs = Prefs())
        prefs->Set(QLatin1String(key), value);
}

// Item c of a two-item preference menu checked and the other not; any other c leaves both.
void CheckPair(MenuItem* first, MenuItem* second, int c)
{
    if (c != 0 && c != 1)
        return;
    first->SetChecked(c == 0);
    second->SetChecked(c == 1);
}

} // namespace

void Game::Event_Open()
{
    // Both timers are built running; neither may fire before the table is in use.
    m_showFireworks->stop();
    m_blowHorn->stop();

    // BigGame changes only with a size that is applied: a stored size this screen cannot
    // show leaves the small table, drawn small, with "Small" checked.
    const int32_t size = StoredNumber("GameSize");
    if (size < 1 || !SetSizePref(size))
        SizePref(0)->SetChecked(true);

    SetSndPref(StoredNumber("SoundOption"));
    SetFootPref(StoredNumber("FootOption"));

    if (LoginHooks* login = LoginHooks::Current())
        login->BringForward();
}

bool Game::Event_CancelClose(bool)
{
    using namespace znkGlobals;
    if (!isHost || !GameOn || QuitNow)
        return false;
    Platform::Get().Beep();
    if (!Platform::Get().AskYesNo(QStringLiteral("ZNK: Close the game?")))
        return true;
    QuitNow = true;
    return false;
}

void Game::Event_Close()
{
    // Closing the table ends the program.
    ZnkWindow::QuitApplication();
}

void Game::SetPref(int option, int choice)
{
    using namespace znkGlobals;
    MenuItem* options = AppMenus::Bar()->Find(QStringLiteral("OptionsMenu"));
    // Only the five rules of the list's rows come here; another row would break row 5.
    MenuItem* rule = (options && option >= DecksRule && option <= DiscardsRule) ? options->Item(option) : nullptr;
    if (!rule || choice < 0 || choice >= rule->Count()) {
        if (Joined()) {
            m_chat->Add(QStringLiteral("*Game Error: Host sent invalid game option"));
            EndHostLink();
        }
        return;
    }

    RuleCells& cells = znkGlobals::Options;
    cells.SetCell(option, 0, QString::number(choice));
    cells.SetCell(option, 2, rule->Item(choice)->Text());

    if (option == ThreesRule) {
        // The threes' slot is also the wild book's: open while either can be played.
        const bool open = choice == 0 || cells.WildBook() > 0;
        for (int s = 0; s < Seats; ++s) {
            BookCanvas* book = m_books[12 * s];
            book->Enabled = open;
            book->Update();
        }
    }
    if (option == DiscardsRule && choice == 0)
        m_options->SetAutoDraw(true);

    ShowPartners(Partners);
}

void Game::SetSndPref(int choice)
{
    CheckPair(SoundPref(0), SoundPref(1), choice);
    znkGlobals::SndOn = choice == 0;
}

void Game::SetFootPref(int choice)
{
    CheckPair(FootPref(0), FootPref(1), choice);
    znkGlobals::PartFoot = choice == 0;
}

void Game::SetSpeedPref(int choice)
{
    static constexpr int kPeriods[] = {1000, 750, 500};
    if (choice < 0 || choice > 2)
        return;
    // setInterval restarts a running timer and leaves a stopped one stopped.
    for (QTimer* timer : m_autoTimer)
        timer->setInterval(kPeriods[choice]);
}

// --- The File menu's table preferences

bool Game::SizePref_Action(int index)
{
    // A size the screen refuses is not what the player has; the stored one stays.
    if (SetSizePref(index))
        StoreText("GameSize", QString::number(znkGlobals::BigGame));
    return true;
}

bool Game::SoundPref_Action(int index)
{
    SetSndPref(index);
    StoreText("SoundOption", znkGlobals::SndOn ? QStringLiteral("0") : QStringLiteral("1"));
    return true;
}

bool Game::FootPref_Action(int index)
{
    SetFootPref(index);
    StoreText("FootOption", znkGlobals::PartFoot ? QStringLiteral("0") : QStringLiteral("1"));
    return true;
}
