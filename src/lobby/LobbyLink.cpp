/*
 * Drives the lobby connection through its states. Online_MouseDown screens the press and
 * Online_Pushed locks the name fields and connects. PlixSock_ZNKConnected sends the login, and
 * LobbyOnline takes the acceptance and re-announces a running host. Refusals arrive in
 * PlixSock_ErrReceived, and all of them except Blocked drop the link through
 * PlixSock_Disconnected. Offline_Pushed resets the buttons and lists. The state shared across
 * these calls is isOnline, the enabled state of Offline and ConnectPanel (a disabled pair marks a
 * ban), m_unanswered and m_lobbyFlooded.
 */
#include "lobby/LobbyClient.h"

#include <QPushButton>

#include "assets/Assets.h"
#include "lobby/LobbyLine.h"
#include "lobby/LobbyText.h"
#include "lobby/LobbyWindow.h"
#include "protocol/PlixSocket.h"
#include "protocol/SeedStamp.h"
#include "protocol/cServer.h"
#include "protocol/pSocket.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

// The lobby link: going online and offline, the login, the lobby's refusals and the loss of
// the link.

namespace {

constexpr int kJoinTab = 0;

// font() returns a copy, so the changed copy has to be set back on the widget.
void SetBold(QWidget* w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

} // namespace

bool LobbyClient::Online_MouseDown(int, int)
{
    // Logged in or connecting: the click means nothing. A banned player stays out until the
    // program starts again.
    const bool banned = !m_window.Offline()->isEnabled() && !m_window.ConnectPanel()->isEnabled();
    // While connecting, the button reads "Connecting" and not "Online", so a second press is
    // ignored here.
    if (m_window.Online()->font().bold() || m_window.Online()->text() != QLatin1String("Online") || banned)
        return true;
    m_window.Status()->setText(QString());
    // The lobby would take the name, but the player could then neither host nor join with it.
    const RegExField* field = m_window.ConnectPanel()->Value() == kJoinTab ? m_window.JoinName() : m_window.HostName();
    return m_window.RefuseName(field->text().trimmed());
}

void LobbyClient::Online_Pushed()
{
    // These stay disabled until the lobby answers. LobbyOnline re-enables the panel, and
    // Offline_Pushed re-enables the names.
    m_window.ConnectPanel()->setEnabled(false);
    m_window.JoinName()->setEnabled(false);
    m_window.HostName()->setEnabled(false);
    SetBold(m_window.Online(), false);
    SetBold(m_window.Offline(), false);
    m_window.Online()->setText(QStringLiteral("Connecting"));
    m_window.Online()->SetIcon(Assets::OnButton());
    m_window.Offline()->SetIcon(Assets::OffButton());
    // The reply comes back through PlixSock_ZNKConnected, PlixSock_ErrReceived or
    // PlixSock_Disconnected.
    m_window.PlixSock()->Connect();
}

void LobbyClient::PlixSock_ZNKConnected()
{
    // One stamp goes into the login line and also seeds the link, so both use the same value.
    const QString stamp = SeedStamp::Now();
    const RegExField* field = m_window.ConnectPanel()->Value() == kJoinTab ? m_window.JoinName() : m_window.HostName();
    // LobbyText::Field drops '|', tabs and characters outside the line codec's set, then cuts the
    // name to NameMax.
    const QString name = LobbyText::Field(field->text().trimmed(), LobbyText::NameMax);
    m_window.PlixSock()->SetHashType(QStringLiteral("B"));
    // Login layout: "Online|<version>||<name>||<stamp>", with empty fields between the filled
    // ones.
    m_window.PlixSock()->Send(QStringLiteral("Online|") + znkGlobals::GetVersion() + QStringLiteral("||") + name
                     + QStringLiteral("||") + stamp);
    m_window.PlixSock()->SeedLink(stamp);
}

void LobbyClient::LobbyOnline()
{
    using namespace znkGlobals;
    // This must be set before SendHostMe, which sends nothing while offline.
    isOnline = true;
    m_window.Online()->setText(QStringLiteral("Online"));
    SetBold(m_window.Online(), true);
    m_window.ConnectPanel()->setEnabled(true);
    m_window.SetTableTitle(QStringLiteral("Quillory [Online]"));
    // A host that had already been announced is starred again, which keeps Offline disabled.
    if (isHost)
        SendHostMe(HostSocket && HostSocket->wasOnline);
    m_window.DockChat(m_window.ChatMenu()->TagNumber());
}

void LobbyClient::PlixSock_ErrReceived(const QString& text)
{
    using Refusal = LobbyLine::Refusal;
    const Refusal refusal = LobbyLine::RefusalOf(text);
    // Blocked is the only refusal that leaves the link open.
    const bool keep = refusal == Refusal::Blocked;
    if (!keep) {
        // The loss is handled here and now, so the refusal's text is what the line keeps.
        m_window.PlixSock()->Close();
        PlixSock_Disconnected();
    }
    StaticText* const status = m_window.Status();
    switch (refusal) {
    case Refusal::NameInUse:
        status->setText(QStringLiteral("Error: Name in use"));
        break;
    case Refusal::Blocked:
        status->setText(QStringLiteral("Error: Firewall/Router blocking port"));
        break;
    case Refusal::OldVersion:
        status->setText(QStringLiteral("Error: New version required"));
        break;
    case Refusal::Twice:
        status->setText(QStringLiteral("Error: Already connected"));
        break;
    case Refusal::Banned:
    // The code is filtered and cut to CodeMax before it is shown next to the help page.
    case Refusal::Other:
        status->setText(QStringLiteral("Error: ") + LobbyText::Field(text, LobbyText::CodeMax)
                        + QStringLiteral(" - Refer to ") + m_window.HelpPage());
        break;
    }
    // This runs after PlixSock_Disconnected has re-enabled Offline. With Offline and the panel
    // both disabled, Online_MouseDown treats the player as banned.
    if (refusal == Refusal::Banned) {
        m_window.Online()->setEnabled(false);
        m_window.Offline()->setEnabled(false);
        m_window.ConnectPanel()->setEnabled(false);
    }
}

void LobbyClient::PlixSock_Disconnected()
{
    using namespace znkGlobals;
    // The link that owed these requests their answers is gone.
    m_unanswered.clear();
    // A disabled Offline means a starred host was running, or a join may be open. A host closes
    // every bridge, and a joiner leaves through the Join button. Offline is then re-enabled so the
    // Push below can act on it.
    if (!m_window.Offline()->isEnabled()) {
        if (isHost) {
            if (HostSocket) {
                // Taking from the end empties the list one bridge at a time. deleteLater defers
                // each deletion until control returns to the event loop.
                while (!HostSocket->pSocks.isEmpty()) {
                    pSocket* bridge = HostSocket->pSocks.takeLast();
                    bridge->Close();
                    bridge->deleteLater();
                }
            }
        } else if (m_window.JoinButton()->text() != QLatin1String("Join")) {
            m_window.JoinButton()->click();
        }
        m_window.Offline()->setEnabled(true);
    }
    m_window.Offline()->Push();
    m_window.Status()->setText(QStringLiteral("Error: Server offline"));
    // A flood noticed earlier is repeated after the offline notice, then the flag is cleared so it
    // is shown only once.
    if (m_lobbyFlooded) {
        m_lobbyFlooded = false;
        m_window.PlixChat()->Add(FloodNotice());
    }
}

void LobbyClient::PlixSock_ErrFlood()
{
    m_window.PlixChat()->Add(FloodNotice());
    m_lobbyFlooded = true;
}

QString LobbyClient::FloodNotice()
{
    return QStringLiteral("*Error: Data Flood from Server");
}

bool LobbyClient::Offline_MouseDown(int, int)
{
    m_window.Status()->setText(QString());
    return false;
}

void LobbyClient::Offline_Pushed()
{
    using namespace znkGlobals;
    // This is read before isOnline is cleared, so "Online Host Stopped" appears only for a host
    // that had been announced.
    const bool wasOnline = isOnline;
    m_window.PlixSock()->Close();
    isOnline = false;
    ClearChat();
    // The panel is disabled while a connect is pending, so a failed connect leaves the title and
    // table chat unchanged.
    if (m_window.ConnectPanel()->isEnabled()) {
        m_window.SetTableTitle(QStringLiteral("Quillory [Offline]"));
        if (isHost && wasOnline)
            m_window.TableChat()->Add(QStringLiteral("*Online Host Stopped"));
    }
    m_window.OnlineHosts()->DeleteAllRows();
    m_window.OnlinePlayers()->DeleteAllRows();
    m_window.OnlinePlayers()->SetHeading(0, QStringLiteral(" "));
    // The name fields unlock only when the player is neither joined nor hosting.
    if (m_window.JoinButton()->text() == QLatin1String("Join")
        && m_window.HostButton()->text() == QLatin1String("Host")) {
        m_window.JoinName()->setEnabled(true);
        m_window.HostName()->setEnabled(true);
    }
    m_window.ConnectPanel()->setEnabled(true);
    SetBold(m_window.Online(), false);
    m_window.Online()->setText(QStringLiteral("Online"));
    m_window.Online()->SetIcon(Assets::OffButton());
    m_window.Offline()->SetIcon(Assets::OnButton());
    SetBold(m_window.Offline(), true);
}

void LobbyClient::CloseLobby()
{
    m_window.PlixSock()->Close();
}
