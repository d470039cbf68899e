/*
 * Every lobby event handler and helper of Login is forwarded one to one to m_lobby, and its result
 * is returned unchanged. The accessors after them give the lobby client Login's join state: the
 * joined host, the join password and the page time. They also reach the table window's chat, title
 * and client socket. Each of those calls goes through Game::Instance() when it is made, so no
 * pointer to the table is kept here.
 */
#include "loginwindow/Login.h"

#include "gamewindow/Game.h"
#include "lobby/LobbyClient.h"

// The lobby client works on this window: its handlers and helpers forward to it, and it sees
// the window, the joining and the table through what follows them.

void Login::OnlinePlayers_Open() { m_lobby->OnlinePlayers_Open(); }
void Login::OnlinePlayers_Change() { m_lobby->OnlinePlayers_Change(); }
bool Login::OnlinePlayers_CellClick(int row, int column, int x, int y)
{
    return m_lobby->OnlinePlayers_CellClick(row, column, x, y);
}
bool Login::HostOptions_MouseDown(int x, int y) { return m_lobby->HostOptions_MouseDown(x, y); }
bool Login::HostOptions_CellTextPaint(QPainter& g, int row, int column, int x, int y)
{
    return m_lobby->HostOptions_CellTextPaint(g, row, column, x, y);
}
void Login::HostOptions_Open() { m_lobby->HostOptions_Open(); }
void Login::PlixSock_ErrReceived(const QString& text) { m_lobby->PlixSock_ErrReceived(text); }
void Login::PlixSock_CmdReceived(const QString& command, const QString& data)
{
    m_lobby->PlixSock_CmdReceived(command, data);
}
void Login::PlixSock_Disconnected() { m_lobby->PlixSock_Disconnected(); }
void Login::PlixSock_ZNKConnected() { m_lobby->PlixSock_ZNKConnected(); }
void Login::PlixSock_ErrFlood() { m_lobby->PlixSock_ErrFlood(); }
void Login::OnlineHosts_Open() { m_lobby->OnlineHosts_Open(); }
void Login::OnlineHosts_Change() { m_lobby->OnlineHosts_Change(); }
void Login::PlixSend_EnterKey() { m_lobby->PlixSend_EnterKey(); }
void Login::Online_Pushed() { m_lobby->Online_Pushed(); }
bool Login::Online_MouseDown(int x, int y) { return m_lobby->Online_MouseDown(x, y); }
void Login::Offline_Pushed() { m_lobby->Offline_Pushed(); }
bool Login::Offline_MouseDown(int x, int y) { return m_lobby->Offline_MouseDown(x, y); }
void Login::PlixChat_Opened() { m_lobby->PlixChat_Opened(); }
bool Login::PlixChat_KeyDown(const QString& key) { return m_lobby->PlixChat_KeyDown(key); }

// The gray smiley is owned by the lobby client, and the pointer is only borrowed.
const QPixmap* Login::SmileyGray() const { return m_lobby->SmileyGray(); }
void Login::MakeSmileyGray() { m_lobby->MakeSmileyGray(); }
void Login::DockChatLobby(int choice) { m_lobby->DockChatLobby(choice); }
void Login::ClearChat() { m_lobby->ClearChat(); }
void Login::CloseLobby() { m_lobby->CloseLobby(); }
void Login::SendHostMe(bool star) { m_lobby->SendHostMe(star); }
void Login::SendStatus() { m_lobby->SendStatus(); }
int Login::GetHostIdx(const QString& name) const { return m_lobby->GetHostIdx(name); }
int Login::GetOnlineIdx(const QString& name) const { return m_lobby->GetOnlineIdx(name); }
QString Login::ListedName(int row) const { return m_lobby->ListedName(row); }
QPixmap Login::SmallLock() const { return m_lobby->SmallLock(); }
void Login::SendToProxySock(const QString& user, const QString& line) { m_lobby->SendToProxySock(user, line); }
void Login::DisconnectProxySock(const QString& user) { m_lobby->DisconnectProxySock(user); }

// The help page comes straight from HelpUrl(), not through the lobby.
QString Login::HelpPage() const { return HelpUrl(); }
// A reference to LastJoin: changes made by JoinButton_Action or ForgetJoinedHost show through it.
const QString& Login::JoinedHost() const { return LastJoin; }
void Login::ForgetJoinedHost() { LastJoin.clear(); }
// The stored password is handed over once, by TakeJoinPassword.
void Login::KeepJoinPassword(const QString& password) { JoinPassword = password; }
// LastPage is only stored and read back here; Login does nothing else with it.
double Login::PageDue() const { return LastPage; }
void Login::SetPageDue(double at) { LastPage = at; }
ScrollField* Login::TableChat() const { return Game::Instance()->Chat(); }
void Login::SetTableTitle(const QString& title) { Game::Instance()->setWindowTitle(title); }
PlixSocket* Login::TableClient() const { return Game::Instance()->Client(); }
// A line is handed to the table window's ClientSock.
void Login::TableClientLine(const QString& line) { Game::Instance()->ClientSock(line); }
