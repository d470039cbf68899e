/*
 * Tests LobbyClient against a small LobbyWindow subclass whose widgets have no window of their own
 * and whose hooks only record what the client asks for in plain fields. Each test builds a fresh
 * window and a client on it, then calls the client's handlers directly with lobby commands, errors
 * or entry text, so no socket ever connects. The checks then read the widgets and the recorded
 * fields. The window is declared before the client, so it outlives it.
 */
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "lobby/LobbyClient.h"
#include "lobby/LobbyWindow.h"
#include "protocol/PlixSocket.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "support/QtPrint.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

namespace {

// A window of bare controls and no table: what the client needs and nothing of Login.
class BareWindow : public LobbyWindow
{
public:
    // Sets the heading indices of the players and hosts lists and gives the three-column options
    // list six blank rows, so the client finds option rows already in place.
    BareWindow()
    {
        players->SetHeadingIndex(1);
        hosts->SetHeadingIndex(0);
        for (int r = 0; r < 6; ++r)
            options->AddRow({QString(), QString(), QString()});
    }

    // PlixSock and TableClient return the same socket, so lobby and table traffic in these tests
    // share one object.
    PlixSocket* PlixSock() const override { return sock.get(); }
    ListBox* OnlinePlayers() const override { return players; }
    ListBox* OnlineHosts() const override { return hosts; }
    ListBox* HostOptions() const override { return options; }
    ScrollField* PlixChat() const override { return chat; }
    RegExField* PlixSend() const override { return send; }
    OnOffButton* Online() const override { return online; }
    OnOffButton* Offline() const override { return offline; }
    StaticText* Status() const override { return status; }
    TabPanel* ConnectPanel() const override { return panel; }
    RegExField* JoinName() const override { return joinName; }
    RegExField* HostName() const override { return hostName; }
    RegExField* JoinIP() const override { return joinIP; }
    QPushButton* JoinButton() const override { return joinButton; }
    QPushButton* HostButton() const override { return hostButton; }
    bool RefuseName(const QString&) override { return false; }
    MenuItem* ChatMenu() const override { return chatMenu.get(); }
    // Every rule option returns the one shared "Rule" item, so a change the client makes to one
    // rule shows on all of them.
    MenuItem* DecksOption() const override { return rule.get(); }
    MenuItem* rPointsOption() const override { return rule.get(); }
    MenuItem* bPointsOption() const override { return rule.get(); }
    MenuItem* ThreesOption() const override { return rule.get(); }
    MenuItem* DiscardOption() const override { return rule.get(); }
    MenuItem* BlackOption() const override { return rule.get(); }
    MenuItem* RedOption() const override { return rule.get(); }
    MenuItem* WildOption() const override { return rule.get(); }
    MenuItem* JoinOption() const override { return rule.get(); }
    // These hooks only record their argument: docked keeps the last choice, and kept keeps the
    // last join password, which the hash test reads back.
    void DockChat(int choice) override { docked = choice; }
    QString HelpPage() const override { return QStringLiteral("help"); }
    const QString& JoinedHost() const override { return joined; }
    void ForgetJoinedHost() override { joined.clear(); }
    void KeepJoinPassword(const QString& password) override { kept = password; }
    double PageDue() const override { return pageDue; }
    void SetPageDue(double at) override { pageDue = at; }
    ScrollField* TableChat() const override { return tableChat; }
    void SetTableTitle(const QString& title) override { tableTitle = title; }
    PlixSocket* TableClient() const override { return sock.get(); }
    void TableClientLine(const QString& line) override { tableLines << line; }

    // The parent of every raw-pointer widget below. It is declared before them, so it exists when
    // their initializers run, and destroying it deletes them all.
    std::unique_ptr<QWidget> pane = std::make_unique<QWidget>();
    std::unique_ptr<PlixSocket> sock = std::make_unique<PlixSocket>();
    ListBox* players = new ListBox(2, pane.get());
    ListBox* hosts = new ListBox(12, pane.get());
    ListBox* options = new ListBox(3, pane.get());
    ScrollField* chat = new ScrollField(pane.get());
    ScrollField* tableChat = new ScrollField(pane.get());
    RegExField* send = new RegExField(pane.get());
    OnOffButton* online = new OnOffButton(pane.get());
    OnOffButton* offline = new OnOffButton(pane.get());
    StaticText* status = new StaticText(pane.get());
    TabPanel* panel = new TabPanel(pane.get());
    RegExField* joinName = new RegExField(pane.get());
    RegExField* hostName = new RegExField(pane.get());
    RegExField* joinIP = new RegExField(pane.get());
    QPushButton* joinButton = new QPushButton(QStringLiteral("Join"), pane.get());
    QPushButton* hostButton = new QPushButton(QStringLiteral("Host"), pane.get());
    std::unique_ptr<MenuItem> chatMenu = std::make_unique<MenuItem>(QStringLiteral("ChatMenu"));
    std::unique_ptr<MenuItem> rule = std::make_unique<MenuItem>(QStringLiteral("Rule"));
    // Stays at -1 until DockChat is called.
    int docked = -1;
    QString joined;
    QString kept;
    double pageDue = 0;
    QString tableTitle;
    QStringList tableLines;
};

TEST(LobbyClientTest, WorksOnAnyWindowThatOffersTheControls)
{
    BareWindow window;
    LobbyClient client(window);

    // The argument keeps its leading bar, as the handler is given everything after the command
    // name.
    client.PlixSock_CmdReceived(QStringLiteral("LineMe"), QStringLiteral("|Ann"));
    client.PlixSock_CmdReceived(QStringLiteral("LineMe"), QStringLiteral("|Bob"));
    // Two LineMe commands for two different names give two rows.
    EXPECT_EQ(window.players->rowCount(), 2);
    EXPECT_GE(client.GetOnlineIdx(QStringLiteral("Bob")), 0);
    // After NoLine, the lookup returns -1 for a name that has no row.
    client.PlixSock_CmdReceived(QStringLiteral("NoLine"), QStringLiteral("|Ann"));
    EXPECT_EQ(client.GetOnlineIdx(QStringLiteral("Ann")), -1);

    // AdChat text goes into the lobby pane as it stands, with no "[name]" prefix, while a page
    // goes into the table's pane.
    client.PlixSock_CmdReceived(QStringLiteral("AdChat"), QStringLiteral("|Welcome"));
    EXPECT_EQ(window.chat->LineText(window.chat->LineCount() - 1), QStringLiteral("Welcome"));
    client.PlixSock_CmdReceived(QStringLiteral("Pageer"), QStringLiteral("|Bob"));
    EXPECT_EQ(window.tableChat->LineText(window.tableChat->LineCount() - 1),
              QStringLiteral("*Page received from: Bob"));

    const int before = window.chat->LineCount();
    // An unknown command adds no line to the chat.
    client.PlixSock_CmdReceived(QStringLiteral("Nobody"), QStringLiteral("|Welcome"));
    EXPECT_EQ(window.chat->LineCount(), before);
}

TEST(LobbyClientTest, AHashInTheChatEntryIsKeptAsTheNextJoinsPassword)
{
    BareWindow window;
    LobbyClient client(window);
    // Seven digits follow the hash, but only the first five are kept as the password, and the
    // entry is emptied without sending anything.
    window.send->setText(QStringLiteral("#1234567"));
    client.PlixSend_EnterKey();
    EXPECT_EQ(window.kept, QStringLiteral("12345"));
    EXPECT_TRUE(window.send->text().isEmpty());
}

TEST(LobbyClientTest, ARefusalIsShownOnTheStatusLine)
{
    BareWindow window;
    LobbyClient client(window);
    window.offline->setEnabled(true);
    // "Wal" has its own message. Any other code, as "Odd" shows, is put into a general message
    // that points to the help.
    client.PlixSock_ErrReceived(QStringLiteral("Wal"));
    EXPECT_EQ(window.status->text(), QStringLiteral("Error: Firewall/Router blocking port"));
    client.PlixSock_ErrReceived(QStringLiteral("Odd"));
    EXPECT_EQ(window.status->text(), QStringLiteral("Error: Odd - Refer to help"));
}

} // namespace
