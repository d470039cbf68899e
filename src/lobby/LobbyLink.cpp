#include "loginwindow/Login.h"

#include <QPushButton>

#include "assets/Assets.h"
#include "gamewindow/Game.h"
#include "loginwindow/ListBox.h"
#include "loginwindow/TabPanel.h"
#include "lobby/LobbyText.h"
#include "protocol/PlixSocket.h"
#include "protocol/SeedStamp.h"
#include "protocol/cServer.h"
#include "protocol/pSocket.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The lobby link: going online and offline, the login, the lobby's refusals and the loss of
// the link.

namespace {

constexpr int kJoinTab = 0;

void SetBold(QWidget* w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

} // namespace

bool Login::Online_MouseDown(int, int)
{
    // Logged in or connecting: the click means nothing. A banned player stays out until the
    // program starts again.
    const bool banned = !m_offline->isEnabled() && !m_connectPanel->isEnabled();
    if (m_online->font().bold() || m_online->text() != QLatin1String("Online") || banned)
        return true;
    m_status->setText(QString());
    return false;
}

void Login::Online_Pushed()
{
    m_connectPanel->setEnabled(false);
    m_joinName->setEnabled(false);
    m_hostName->setEnabled(false);
    SetBold(m_online, false);
    SetBold(m_offline, false);
    m_online->setText(QStringLiteral("Connecting"));
    m_online->SetIcon(Assets::OnButton());
    m_offline->SetIcon(Assets::OffButton());
    m_plixSock->Connect();
}

void Login::PlixSock_ZNKConnected()
{
    const QString stamp = SeedStamp::Now();
    const RegExField* field = m_connectPanel->Value() == kJoinTab ? m_joinName : m_hostName;
    const QString name = LobbyText::Field(field->text().trimmed(), LobbyText::NameMax);
    m_plixSock->SetHashType(QStringLiteral("B"));
    m_plixSock->Send(QStringLiteral("Online|") + znkGlobals::GetVersion() + QStringLiteral("||") + name
                     + QStringLiteral("||") + stamp);
    m_plixSock->SeedLink(stamp);
}

void Login::LobbyOnline()
{
    using namespace znkGlobals;
    isOnline = true;
    m_online->setText(QStringLiteral("Online"));
    SetBold(m_online, true);
    m_connectPanel->setEnabled(true);
    Game::Instance()->setWindowTitle(QStringLiteral("Quillory [Online]"));
    if (isHost)
        SendHostMe(HostSocket && HostSocket->wasOnline);
    DockChat(ChatMenu()->TagNumber());
}

void Login::PlixSock_ErrReceived(const QString& text)
{
    const bool keep = text == QLatin1String("Wal");
    if (!keep) {
        // The loss is handled here and now, so the refusal's text is what the line keeps.
        m_plixSock->Close();
        PlixSock_Disconnected();
    }
    if (text == QLatin1String("Dup"))
        m_status->setText(QStringLiteral("Error: Name in use"));
    else if (keep)
        m_status->setText(QStringLiteral("Error: Firewall/Router blocking port"));
    else if (text == QLatin1String("New"))
        m_status->setText(QStringLiteral("Error: New version required"));
    else if (text == QLatin1String("Two"))
        m_status->setText(QStringLiteral("Error: Already connected"));
    else
        m_status->setText(QStringLiteral("Error: ") + LobbyText::Field(text, LobbyText::CodeMax)
                          + QStringLiteral(" - Refer to ") + HelpUrl());
    if (text == QLatin1String("Ban")) {
        m_online->setEnabled(false);
        m_offline->setEnabled(false);
        m_connectPanel->setEnabled(false);
    }
}

void Login::PlixSock_Disconnected()
{
    using namespace znkGlobals;
    if (!m_offline->isEnabled()) {
        if (isHost) {
            if (HostSocket) {
                while (!HostSocket->pSocks.isEmpty()) {
                    pSocket* bridge = HostSocket->pSocks.takeLast();
                    bridge->Close();
                    bridge->deleteLater();
                }
            }
        } else if (m_joinButton->text() != QLatin1String("Join")) {
            m_joinButton->click();
        }
        m_offline->setEnabled(true);
    }
    m_offline->Push();
    m_status->setText(QStringLiteral("Error: Server offline"));
    if (m_lobbyFlooded) {
        m_lobbyFlooded = false;
        m_plixChat->Add(FloodNotice());
    }
}

void Login::PlixSock_ErrFlood()
{
    m_plixChat->Add(FloodNotice());
    m_lobbyFlooded = true;
}

QString Login::FloodNotice()
{
    return QStringLiteral("*Error: Data Flood from Server");
}

bool Login::Offline_MouseDown(int, int)
{
    m_status->setText(QString());
    return false;
}

void Login::Offline_Pushed()
{
    using namespace znkGlobals;
    const bool wasOnline = isOnline;
    m_plixSock->Close();
    isOnline = false;
    ClearChat();
    if (m_connectPanel->isEnabled()) {
        Game* game = Game::Instance();
        game->setWindowTitle(QStringLiteral("Quillory [Offline]"));
        if (isHost && wasOnline)
            game->Chat()->Add(QStringLiteral("*Online Host Stopped"));
    }
    m_onlineHosts->DeleteAllRows();
    m_onlinePlayers->DeleteAllRows();
    m_onlinePlayers->SetHeading(0, QStringLiteral(" "));
    if (m_joinButton->text() == QLatin1String("Join") && m_hostButton->text() == QLatin1String("Host")) {
        m_joinName->setEnabled(true);
        m_hostName->setEnabled(true);
    }
    m_connectPanel->setEnabled(true);
    SetBold(m_online, false);
    m_online->setText(QStringLiteral("Online"));
    m_online->SetIcon(Assets::OffButton());
    m_offline->SetIcon(Assets::OnButton());
    SetBold(m_offline, true);
}

void Login::CloseLobby()
{
    m_plixSock->Close();
}
