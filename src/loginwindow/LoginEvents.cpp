#include "loginwindow/Login.h"

#include <QRegularExpression>

#include "gamewindow/Game.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/PrefClass.h"
#include "shell/znkGlobals.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

// Start-up, hiding and quitting.

namespace {

constexpr int kJoinTab = 0;

// A stored port goes back into the field only as the field could have held it: up to five
// digits, 0 (the system chooses) or 1024..65535.
QString ShownPort(const QString& stored)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(stored).hasMatch())
        return {};
    const int port = stored.toInt();
    return (port == 0 || (port > 1023 && port < 65536)) ? stored : QString();
}

} // namespace

void Login::Event_Open()
{
    using namespace znkGlobals;
    // Before the table exists: its own Open reads the table preferences through it.
    m_prefs = std::make_unique<PrefClass>(QStringLiteral("ZNK27 Pref"));
    m_plixSock->SetAddress(LobbyHost());
    MakeSmileyGray();

    const QString name = m_prefs->Get(QStringLiteral("Name"));
    m_joinName->setText(name);
    m_hostName->setText(name);
    m_hostPort->setText(ShownPort(m_prefs->Get(QStringLiteral("Port"))));

    for (MenuItem* rule : {DecksOption(), rPointsOption(), bPointsOption(), ThreesOption(), DiscardOption()})
        m_prefs->GetMenu(rule);

    m_prefs->GetMenu(BlackOption());
    m_prefs->GetMenu(RedOption());
    m_prefs->GetMenu(WildOption());
    if (ThreesOption()->TagNumber() == 0 && WildOption()->TagNumber() > 0)
        m_prefs->SetMenu(WildOption(), 0);
    m_prefs->GetMenu(MaxOption());
    Partners = MaxOption()->TagNumber() == 3;
    m_prefs->GetMenu(JoinOption());
    // A partnership game takes nobody after the start, whatever the file says.
    if (Partners && JoinOption()->TagNumber() != 0)
        m_prefs->SetMenu(JoinOption(), 0);

    // The lobby chat is on unless it was turned off.
    DockChat(LeadingNumber(m_prefs->Get(QStringLiteral("Chat"))) == 1 ? 1 : 0);

    m_prefs->GetMenu(SpeedOption());
    if (!s_tableLater)
        RulesToTable();
}

void Login::RulesToTable()
{
    using namespace znkGlobals;
    // The first use of the table builds it.
    MenuItem* const listed[] = {DecksOption(), rPointsOption(), bPointsOption(), ThreesOption(), DiscardOption()};
    for (int o = DecksRule; o <= DiscardsRule; ++o)
        Game::Instance()->SetPref(o, listed[o]->TagNumber());
    Game::Instance()->SetLocalRBWP();
    Game::Instance()->SetSpeedPref(SpeedOption()->TagNumber());
}

bool Login::Event_CancelClose(bool appQuitting)
{
    using namespace znkGlobals;
    if (!appQuitting) {
        // The close box only hides the window.
        hide();
        if (ChatMenu()->TagNumber() == 0 && m_plixSock->IsConnected())
            m_plixSock->Send(QStringLiteral("ChatNo"));
        if (Game::Exists()) {
            Game* game = Game::Instance();
            game->activateWindow();
            game->Send()->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (isHost && GameOn && !QuitNow) {
        Platform::Get().Beep();
        if (!Platform::Get().AskYesNo(QStringLiteral("ZNK: Close the game?")))
            return true;
        QuitNow = true;
    }
    CloseLobby();
    if (HostSocket)
        HostSocket->Stop();
    return false;
}

void Login::Event_Close()
{
    if (!m_prefs)
        return;
    const RegExField* name = m_connectPanel->Value() == kJoinTab ? m_joinName : m_hostName;
    m_prefs->Set(QStringLiteral("Name"), name->text().trimmed());
    m_prefs->Set(QStringLiteral("Port"), m_hostPort->text().trimmed());
}

void Login::Event_Resized()
{
    m_plixChat->Resized();
}

bool Login::FileAboutZNK_Action()
{
    hide();
    Platform::Get().OpenUrl(AboutUrl());
    return true;
}
