#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "protocol/UnsentBound.h"

class LobbyWindow;
class QPainter;
class QPixmap;

// The lobby client: the link to the lobby and the login, the lines the lobby sends, the players
// and hosts lists with the selected host's details, the lobby chat and paging, this table's entry
// in the lobby, and the relay of players who join through the lobby. It works on the window's
// controls, seen through LobbyWindow.
class LobbyClient
{
public:
    // While more of our lines than this wait unsent on the lobby link, relay requests go
    // unanswered (RelayConnect); one lower is reached with fewer requests.
    static inline qint64 RelayUnsentBound = UnsentBound::MaxUnsent;

    explicit LobbyClient(LobbyWindow& window);
    ~LobbyClient();
    LobbyClient(const LobbyClient&) = delete;
    LobbyClient& operator=(const LobbyClient&) = delete;

    // The window's handlers of the lobby's controls and link.
    void OnlinePlayers_Open();
    void OnlinePlayers_Change();
    bool OnlinePlayers_CellClick(int row, int column, int x, int y);
    bool HostOptions_MouseDown(int x, int y);
    bool HostOptions_CellTextPaint(QPainter& g, int row, int column, int x, int y);
    void HostOptions_Open();
    void PlixSock_ErrReceived(const QString& text);
    void PlixSock_CmdReceived(const QString& command, const QString& data);
    void PlixSock_Disconnected();
    void PlixSock_ZNKConnected();
    void PlixSock_ErrFlood();
    void OnlineHosts_Open();
    void OnlineHosts_Change();
    void PlixSend_EnterKey();
    void Online_Pushed();
    bool Online_MouseDown(int x, int y);
    void Offline_Pushed();
    bool Offline_MouseDown(int x, int y);
    void PlixChat_Opened();
    bool PlixChat_KeyDown(const QString& key);

    // The grey smiley of the players list, and its making from the coloured one.
    const QPixmap* SmileyGray() const { return m_smileyGray.get(); }
    void MakeSmileyGray();
    // The lobby chat pane, its entry and the lines that tell the lobby (0 on, 1 off).
    void DockChatLobby(int choice);
    // Empties the lobby chat pane down to its head line.
    void ClearChat();
    // Closes the lobby connection at quit.
    void CloseLobby();
    // Announces or refreshes this table in the lobby (only while online).
    void SendHostMe(bool star);
    // The hosted table's players and round to the lobby (only while online).
    void SendStatus();
    // Rows of the lobby lists: a host by its listed or shown name, a player by name; -1 for none.
    int GetHostIdx(const QString& name) const;
    int GetOnlineIdx(const QString& name) const;
    // The lobby's name for the host of a row: "#" + the shown name for a locked game.
    QString ListedName(int row) const;
    // The lock of a password game, at the host list's row height.
    QPixmap SmallLock() const;
    // The relay bridge of the local host for a relayed player's lobby name: a line from the
    // player, and its leaving, answered with the relay's Disconnect.
    void SendToProxySock(const QString& user, const QString& line);
    void DisconnectProxySock(const QString& user);

private:
    // Lobby lines with more to them than a branch.
    void LobbyOnline();
    void LobbyHostMe(const QString& data);
    void LobbyHostGone(const QString& listedName);
    void LobbyGameOn(const QString& data);
    // The details' Rounds row highlights the selected host's round: the round of the host listed
    // at row, when it is the selected one.
    void ShowRoundOf(int row);
    void RelayConnect(const QString& player, const QString& address, const QString& letter);
    static QString FloodNotice();
    // Closes the player's bridge without a word; false when it had none.
    static bool CloseBridge(const QString& user);

    LobbyWindow& m_window;
    std::unique_ptr<QPixmap> m_smileyGray;
    // The lobby flooded the link: its notice outlives the clearing of the chat that follows.
    bool m_lobbyFlooded = false;
    // Relayed names (PlayerName::Key) whose request went unanswered (RelayConnect).
    QSet<QString> m_unanswered;
};
