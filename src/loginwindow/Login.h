#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "gamewindow/LoginHooks.h"
#include "lobby/LobbyWindow.h"
#include "shell/ZnkWindow.h"

class ListBox;
class LobbyClient;
class MenuItem;
class OnOffButton;
class PlixSocket;
class PrefClass;
class QPainter;
class QPixmap;
class QPushButton;
class RegExField;
class ScrollField;
class StaticText;
class TabPanel;

// The first window: name, hosting and joining, lobby, and the rule menus. One instance for
// the whole run; its close box only hides it. The table and the lobby client working on it see
// it as LoginHooks and a LobbyWindow.
class Login : public ZnkWindow, public LoginHooks, public LobbyWindow
{
    Q_OBJECT
public:
    static Login* Instance();
    static bool Exists();
    ~Login() override;

    // Window state.
    int LastTab = 0;
    QString LastJoin;
    PrefClass* Prefs() const { return m_prefs.get(); }
    const QPixmap* SmileyGray() const;
    double LastPage = 0;
    // A join password entered in the lobby chat entry as "#" + password: kept here instead of
    // being sent as chat, and used once by the next join.
    std::optional<QString> JoinPassword;

    // Controls.
    TabPanel* ConnectPanel() const override { return m_connectPanel; }
    QPushButton* JoinButton() const override { return m_joinButton; }
    RegExField* JoinName() const override { return m_joinName; }
    StaticText* StaticText1() const { return m_staticText1; }
    StaticText* IPtxt() const { return m_ipTxt; }
    QPushButton* HostButton() const override { return m_hostButton; }
    RegExField* HostName() const override { return m_hostName; }
    RegExField* HostPort() const { return m_hostPort; }
    StaticText* StaticText3() const { return m_staticText3; }
    StaticText* StaticText4() const { return m_staticText4; }
    RegExField* JoinIP() const override { return m_joinIP; }
    StaticText* StaticText7() const { return m_staticText7; }
    RegExField* HostPass() const { return m_hostPass; }
    ListBox* OnlinePlayers() const override { return m_onlinePlayers; }
    ListBox* HostOptions() const override { return m_hostOptions; }
    PlixSocket* PlixSock() const override { return m_plixSock; }
    StaticText* Status() const override { return m_status; }
    ListBox* OnlineHosts() const override { return m_onlineHosts; }
    RegExField* PlixSend() const override { return m_plixSend; }
    OnOffButton* Online() const override { return m_online; }
    OnOffButton* Offline() const override { return m_offline; }
    ScrollField* PlixChat() const override { return m_plixChat; }

    // Control event handlers.
    bool ConnectPanel_MouseDown(int x, int y);
    void ConnectPanel_Change();
    bool JoinButton_MouseDown(int x, int y);
    void JoinButton_Action();
    void JoinName_SetTabField(QWidget*& field);
    QString JoinName_RegExPattern();
    void JoinName_TextChanged();
    bool HostButton_MouseDown(int x, int y);
    void HostButton_Action();
    void HostName_SetTabField(QWidget*& field);
    void HostName_TextChanged();
    QString HostName_RegExPattern();
    void HostPort_SetTabField(QWidget*& field);
    void JoinIP_SetTabField(QWidget*& field);
    QString JoinIP_RegExPattern();
    void JoinIP_TextChanged();
    void JoinIP_GotFocus();
    void HostPass_SetTabField(QWidget*& field);
    void HostPass_TextChanged();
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
    QString PlixSend_RegExPattern();
    void Online_Pushed();
    bool Online_MouseDown(int x, int y);
    void Offline_Pushed();
    bool Offline_MouseDown(int x, int y);
    void PlixChat_Opened();
    bool PlixChat_KeyDown(const QString& key);

    // Menu items of the window's bar; no item is cached.
    MenuItem* FileMenu() const;
    MenuItem* FileAboutZNK() const;
    MenuItem* FileQuit() const;
    MenuItem* EditMenu() const;
    MenuItem* EditCut() const;
    MenuItem* EditCopy() const;
    MenuItem* EditPaste() const;
    MenuItem* EditClear() const;
    MenuItem* ChatMenu() const override;
    MenuItem* ChatPref(int index) const;
    MenuItem* OptionsMenu() const;
    MenuItem* DecksOption() const override;
    MenuItem* DecksPref(int index) const;
    MenuItem* rPointsOption() const override;
    MenuItem* rPointsPref(int index) const;
    MenuItem* bPointsOption() const override;
    MenuItem* bPointsPref(int index) const;
    MenuItem* ThreesOption() const override;
    MenuItem* ThreesPref(int index) const;
    MenuItem* DiscardOption() const override;
    MenuItem* DiscardPref(int index) const;
    MenuItem* BlackOption() const override;
    MenuItem* BlackPref(int index) const;
    MenuItem* RedOption() const override;
    MenuItem* RedPref(int index) const;
    MenuItem* WildOption() const override;
    MenuItem* WildPref(int index) const;
    MenuItem* MaxOption() const;
    MenuItem* MaxPref(int index) const;
    MenuItem* JoinOption() const override;
    MenuItem* JoinPref(int index) const;
    MenuItem* SpeedOption() const;
    MenuItem* SpeedPref(int index) const;
    void AddMenuHandlers();

    // Window events.
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void Event_EnableMenuItems() override;
    void Event_Open() override;
    void Event_Resized() override;
    // The stored rules and speed handed to the table, which the first use builds. Open does it,
    // unless start-up asked for it after the first frame (TableAfterFirstFrame).
    void RulesToTable();
    static void TableAfterFirstFrame(bool later) { s_tableLater = later; }

    // Menu actions; each reports the choice as handled.
    bool FileAboutZNK_Action();
    bool rPointsPref_Action(int index);
    bool bPointsPref_Action(int index);
    bool ThreesPref_Action(int index);
    bool DiscardPref_Action(int index);
    bool MaxPref_Action(int index);
    bool ChatPref_Action(int index);
    bool DecksPref_Action(int index);
    bool JoinPref_Action(int index);
    bool BlackPref_Action(int index);
    bool RedPref_Action(int index);
    bool WildPref_Action(int index);
    bool SpeedPref_Action(int index);

    // The Chat menu's check mark and Tag ("0" on, "1" off), then the lobby chat itself.
    void DockChat(int choice) override;
    // The grey smiley of the players list.
    void MakeSmileyGray();
    // The lobby client's part: the lobby chat pane, its entry and the lines that tell the lobby.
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
    // The relay bridges of the local host, by the relayed player's lobby name.
    void SendToProxySock(const QString& user, const QString& line);
    void DisconnectProxySock(const QString& user);

    // The build settings the program was made with.
    static QString LobbyHost();
    static QString AboutUrl();
    static QString HelpUrl();

    // LoginHooks: what the table window asks of this one.
    void BringForward() override;
    void HideWindow() override;
    QString AboutPage() const override;
    QString LastJoinText() const override;
    std::optional<QString> TakeJoinPassword() override;
    void ResetJoin() override;
    void EnableOffline() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Login();
    // What the lobby client sees of the joining, the paging and the table.
    bool RefuseName(const QString& name) override;
    QString HelpPage() const override;
    const QString& JoinedHost() const override;
    void ForgetJoinedHost() override;
    void KeepJoinPassword(const QString& password) override;
    double PageDue() const override;
    void SetPageDue(double at) override;
    ScrollField* TableChat() const override;
    void SetTableTitle(const QString& title) override;
    PlixSocket* TableClient() const override;
    void TableClientLine(const QString& line) override;
    void Layout();
    void CreateControls();
    void _CreateControls0();
    MenuItem* BarItem(const char* name, int index = -1) const;

    std::unique_ptr<LobbyClient> m_lobby;
    std::unique_ptr<PrefClass> m_prefs;
    static inline bool s_tableLater = false;

    TabPanel* m_connectPanel = nullptr;
    QPushButton* m_joinButton = nullptr;
    RegExField* m_joinName = nullptr;
    StaticText* m_staticText1 = nullptr;
    StaticText* m_ipTxt = nullptr;
    QPushButton* m_hostButton = nullptr;
    RegExField* m_hostName = nullptr;
    RegExField* m_hostPort = nullptr;
    StaticText* m_staticText3 = nullptr;
    StaticText* m_staticText4 = nullptr;
    RegExField* m_joinIP = nullptr;
    StaticText* m_staticText7 = nullptr;
    RegExField* m_hostPass = nullptr;
    ListBox* m_onlinePlayers = nullptr;
    ListBox* m_hostOptions = nullptr;
    PlixSocket* m_plixSock = nullptr;
    StaticText* m_status = nullptr;
    ListBox* m_onlineHosts = nullptr;
    RegExField* m_plixSend = nullptr;
    OnOffButton* m_online = nullptr;
    OnOffButton* m_offline = nullptr;
    ScrollField* m_plixChat = nullptr;
};
