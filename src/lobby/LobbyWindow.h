#pragma once

#include <QString>

class ListBox;
class MenuItem;
class OnOffButton;
class PlixSocket;
class QPushButton;
class RegExField;
class ScrollField;
class StaticText;
class TabPanel;

// What the lobby client needs of the window it lives in, and of the table behind that window.
class LobbyWindow
{
public:
    virtual ~LobbyWindow() = default;

    // The link to the lobby.
    virtual PlixSocket* PlixSock() const = 0;
    // The players list (picture, name) and the hosts list (shown name, players, round, address, rules).
    virtual ListBox* OnlinePlayers() const = 0;
    virtual ListBox* OnlineHosts() const = 0;
    // The selected host's seats and rules.
    virtual ListBox* HostOptions() const = 0;
    // The lobby chat pane and its entry.
    virtual ScrollField* PlixChat() const = 0;
    virtual RegExField* PlixSend() const = 0;
    // The Online and Offline buttons, and the line under everything for the lobby's errors.
    virtual OnOffButton* Online() const = 0;
    virtual OnOffButton* Offline() const = 0;
    virtual StaticText* Status() const = 0;
    // The Join and Host pages with their name fields, the join address and the two buttons.
    virtual TabPanel* ConnectPanel() const = 0;
    virtual RegExField* JoinName() const = 0;
    virtual RegExField* HostName() const = 0;
    virtual RegExField* JoinIP() const = 0;
    virtual QPushButton* JoinButton() const = 0;
    virtual QPushButton* HostButton() const = 0;
    // Beeps and says so in the status line when no host would take this name; true then.
    virtual bool RefuseName(const QString& name) = 0;

    // The Chat menu, whose Tag is "0" while the lobby chat is on.
    virtual MenuItem* ChatMenu() const = 0;
    // The rule menus this table is announced with.
    virtual MenuItem* DecksOption() const = 0;
    virtual MenuItem* rPointsOption() const = 0;
    virtual MenuItem* bPointsOption() const = 0;
    virtual MenuItem* ThreesOption() const = 0;
    virtual MenuItem* DiscardOption() const = 0;
    virtual MenuItem* BlackOption() const = 0;
    virtual MenuItem* RedOption() const = 0;
    virtual MenuItem* WildOption() const = 0;
    virtual MenuItem* JoinOption() const = 0;
    // Sets the Chat menu's check mark to the choice, then turns the lobby chat on or off.
    virtual void DockChat(int choice) = 0;
    // The help page that the lobby's error texts refer to.
    virtual QString HelpPage() const = 0;

    // The listed name of the host joined through the lobby's relay; empty for none.
    virtual const QString& JoinedHost() const = 0;
    virtual void ForgetJoinedHost() = 0;
    // Keeps a password for the next join only.
    virtual void KeepJoinPassword(const QString& password) = 0;
    // The time (in steady seconds) before which no further page is sent.
    virtual double PageDue() const = 0;
    virtual void SetPageDue(double at) = 0;

    // The table's chat pane, its title, and its link to the host (port 0 while relayed).
    virtual ScrollField* TableChat() const = 0;
    virtual void SetTableTitle(const QString& title) = 0;
    virtual PlixSocket* TableClient() const = 0;
    // Hands the table a line the lobby relayed from its host ("name|Client|...").
    virtual void TableClientLine(const QString& line) = 0;
};
