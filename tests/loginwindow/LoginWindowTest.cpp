/*
 * Checks how the login window is built and how it behaves, using Google Test. The fixture fetches
 * the shared Login instance, shows it at its smallest size of 468x437 with the Join page selected,
 * and lets events settle. Each test then reaches controls either by name through Named or through
 * typed accessors. The tests cover the title and window flags, the order and position of the
 * controls, which page's controls are visible, the limits and character filters of the fields, the
 * list columns, the lobby socket's target, how anchors respond to a resize, and the close box.
 * SetUp resets the size and page before each test because every test works on the same instance.
 */
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "assets/Assets.h"
#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "protocol/PlixSocket.h"
#include "shell/AnchorPane.h"
#include "shell/EdgeLocks.h"
#include "shell/PrefClass.h"
#include "shell/StaticText.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

namespace {

class LoginWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Instance returns the same object on every call, as the first test asserts. State
        // therefore carries from one test to the next unless SetUp or the test resets it.
        login = Login::Instance();
        login->show();
        login->SetSize(468, 437);
        // Page 0 is the "Join Game" tab, so every test starts with the Join controls shown and the
        // Host controls hidden.
        login->ConnectPanel()->SetValue(0);
        // Flushes the pending show and resize events so that the geometry and visibility checks
        // read settled values.
        QCoreApplication::processEvents();
    }
    // qobject_cast yields nullptr when the named control is not a widget or is missing. The
    // geometry test asserts on that before it dereferences the result.
    QWidget* Named(const char* name) { return qobject_cast<QWidget*>(login->Control(QLatin1String(name))); }

    Login* login = nullptr;
};

TEST_F(LoginWindowTest, TheAccessorMakesOneWindowThatOpensTheTable)
{
    EXPECT_TRUE(Login::Exists());
    // Sets a field and then fetches the instance again, to prove that the second call returns the
    // same object with the field intact. The field is cleared afterwards so the empty check in
    // WindowDesign still holds.
    login->LastJoin = QStringLiteral("#Host");
    EXPECT_EQ(Login::Instance(), login);
    EXPECT_EQ(login->LastJoin, QStringLiteral("#Host"));
    login->LastJoin.clear();
    // Its Open made the preferences store and, through it, the table.
    ASSERT_NE(login->Prefs(), nullptr);
    EXPECT_TRUE(login->Prefs()->DatabaseFile().startsWith(PrefClass::Folder()));
    EXPECT_TRUE(Game::Exists());
}

TEST_F(LoginWindowTest, WindowDesign)
{
    EXPECT_EQ(login->windowTitle(), QStringLiteral("ZNK Connect"));
    EXPECT_EQ(login->Content()->size(), QSize(468, 437));
    // The content area starts directly below the menu bar, so its y equals the bar's height.
    EXPECT_EQ(login->Content()->y(), login->menuBar()->height());
    EXPECT_EQ(login->BackColor(), QColor(0xF8, 0xF8, 0xFF));
    EXPECT_FALSE(login->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(login->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(login->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(login->LastTab, 0);
    EXPECT_EQ(login->LastPage, 0.0);
    EXPECT_TRUE(login->LastJoin.isEmpty());
}

TEST_F(LoginWindowTest, TheWindowStaysBetween468x437And575x600)
{
    struct Row { QSize asked, got; };
    // Requests below the limit are raised: 400x300 becomes 468x437. Requests above it are clipped:
    // 800x900 becomes 575x600. 500x500 lies in range and is kept. The last row leaves the window
    // at its starting size.
    const Row rows[] = {
        {{400, 300}, {468, 437}}, {{500, 500}, {500, 500}}, {{800, 900}, {575, 600}}, {{468, 437}, {468, 437}},
    };
    for (const Row& r : rows) {
        login->SetSize(r.asked.width(), r.asked.height());
        EXPECT_EQ(login->Content()->size(), r.got) << r.asked.width() << "x" << r.asked.height();
    }
}

TEST_F(LoginWindowTest, ControlsAreCreatedInTheDesignedOrder)
{
    const QStringList expected = {
        "ConnectPanel", "JoinButton",   "JoinName",      "StaticText1", "IPtxt",       "HostButton",
        "HostName",     "HostPort",     "StaticText3",   "StaticText4", "JoinIP",      "StaticText7",
        "HostPass",     "OnlinePlayers", "HostOptions",  "PlixSock",    "Status",      "OnlineHosts",
        "PlixSend",     "Online",       "Offline",       "PlixChat"};
    QStringList actual;
    // Controls() lists the controls in creation order. An IndexOf of -1 for each control shows
    // that none of them belongs to a control array.
    for (QObject* c : login->Controls().Controls()) {
        actual << ControlList::NameOf(c);
        EXPECT_EQ(ControlList::IndexOf(c), -1) << ControlList::NameOf(c).toStdString();
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(LoginWindowTest, ControlsSitWhereTheDesignPutsThem)
{
    struct Row { const char* name; QRect at; };
    // Rectangles are relative to Content. The Join and Host controls share the same rectangles,
    // for example both buttons at 241,31 85x43, because only one page shows at a time. A -1
    // coordinate puts that edge one pixel outside Content.
    const Row rows[] = {
        {"ConnectPanel", {5, -1, 338, 90}}, {"JoinButton", {241, 31, 85, 43}}, {"JoinName", {54, 30, 170, 22}},
        {"StaticText1", {9, 33, 40, 16}},   {"IPtxt", {9, 59, 40, 16}},        {"HostButton", {241, 31, 85, 43}},
        {"HostName", {54, 30, 170, 22}},    {"HostPort", {54, 56, 63, 22}},    {"StaticText3", {9, 33, 40, 16}},
        {"StaticText4", {9, 59, 40, 16}},   {"JoinIP", {54, 56, 170, 22}},     {"StaticText7", {118, 59, 38, 16}},
        {"HostPass", {161, 56, 63, 22}},    {"OnlinePlayers", {343, 99, 126, 221}},
        {"HostOptions", {-1, 224, 345, 96}}, {"Status", {4, 423, 445, 12}},   {"OnlineHosts", {-1, 99, 345, 126}},
        {"PlixSend", {2, 398, 464, 22}},    {"Online", {356, 26, 100, 22}},    {"Offline", {356, 55, 100, 22}},
        {"PlixChat", {-1, 319, 470, 76}},
    };
    for (const Row& r : rows) {
        QWidget* w = Named(r.name);
        ASSERT_NE(w, nullptr) << r.name;
        EXPECT_EQ(w->parentWidget(), login->Content()) << r.name;
        EXPECT_EQ(w->geometry(), r.at) << r.name;
    }
}

TEST_F(LoginWindowTest, EachPageShowsOnlyItsOwnControls)
{
    const QStringList join = {"JoinButton", "JoinName", "StaticText1", "IPtxt", "JoinIP"};
    const QStringList host = {"HostButton", "HostName", "HostPort", "StaticText3", "StaticText4", "StaticText7", "HostPass"};
    struct Row { int page; const QStringList& shown; const QStringList& hidden; };
    // Goes Join, Host, Join, to check that returning to page 0 hides the Host controls again.
    const Row rows[] = {{0, join, host}, {1, host, join}, {0, join, host}};
    for (const Row& r : rows) {
        login->ConnectPanel()->SetValue(r.page);
        EXPECT_EQ(login->ConnectPanel()->Value(), r.page);
        for (const QString& n : r.shown)
            EXPECT_TRUE(Named(n.toLatin1())->isVisible()) << r.page << " " << n.toStdString();
        for (const QString& n : r.hidden)
            EXPECT_FALSE(Named(n.toLatin1())->isVisible()) << r.page << " " << n.toStdString();
    }
    EXPECT_EQ(login->ConnectPanel()->tabText(0), QStringLiteral("Join Game"));
    EXPECT_EQ(login->ConnectPanel()->tabText(1), QStringLiteral("Host Game"));
    // The page's controls lie over the panel.
    const QList<QWidget*> order = login->Content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The list of direct children follows the stacking order from bottom to top. The panel's lower
    // index therefore means it lies under JoinButton.
    EXPECT_LT(order.indexOf(login->ConnectPanel()), order.indexOf(login->JoinButton()));
}

TEST_F(LoginWindowTest, InitialTextsAndStates)
{
    struct Row { const char* name; const char* text; bool enabled; };
    // Only Offline starts enabled. Join, Host and Online start disabled.
    const Row rows[] = {
        {"JoinButton", "Join", false}, {"HostButton", "Host", false}, {"Online", "Online", false},
        {"Offline", "Offline", true},
    };
    for (const Row& r : rows) {
        auto* b = qobject_cast<QAbstractButton*>(Named(r.name));
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(b->text(), QLatin1String(r.text)) << r.name;
        EXPECT_EQ(b->isEnabled(), r.enabled) << r.name;
    }
    EXPECT_FALSE(login->JoinButton()->isDefault());
    EXPECT_FALSE(login->HostButton()->autoDefault());
    // The pictures are crossed relative to the names: at start Online shows the off picture and
    // Offline shows the on picture.
    EXPECT_EQ(login->Online()->Icon, Assets::OffButton());
    EXPECT_EQ(login->Offline()->Icon, Assets::OnButton());
    EXPECT_EQ(login->Online()->focusPolicy(), Qt::NoFocus);

    struct Label { const char* name; const char* text; };
    const Label labels[] = {{"StaticText1", "Name:"}, {"IPtxt", "IP:"}, {"StaticText3", "Name:"},
                            {"StaticText4", "Port:"}, {"StaticText7", "Pass:"}};
    for (const Label& l : labels) {
        auto* t = qobject_cast<StaticText*>(Named(l.name));
        ASSERT_NE(t, nullptr) << l.name;
        EXPECT_EQ(t->text(), QLatin1String(l.text));
        // Masks off the vertical bits so that only the right alignment is compared.
        EXPECT_EQ(t->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << l.name;
        EXPECT_TRUE(t->font().bold()) << l.name;
    }
    EXPECT_EQ(login->Status()->text(), QString());
    EXPECT_TRUE(login->Status()->font().bold());
}

TEST_F(LoginWindowTest, EntryFieldsHaveTheirLimitsPatternsAndTabOrder)
{
    struct Row { RegExField* field; int maxLength; const char* pattern; QWidget* tab; };
    // Name fields accept backspace (0x08), tab (0x09), ASCII letters and digits. JoinIP also
    // allows '.' and ':', and PlixSend allows printable ASCII 0x20 to 0x7E. Tab order forms two
    // loops, JoinName to JoinIP and back, and HostName to HostPort to HostPass to HostName.
    // PlixSend has no tab target.
    const Row rows[] = {
        {login->JoinName(), 23, "[\\x08\\x09a-zA-Z0-9]", login->JoinIP()},
        {login->JoinIP(), 200, "[\\x08\\x09a-zA-Z0-9.:]", login->JoinName()},
        {login->HostName(), 23, "[\\x08\\x09a-zA-Z0-9]", login->HostPort()},
        {login->HostPort(), 5, "", login->HostPass()},
        {login->HostPass(), 5, "", login->HostName()},
        {login->PlixSend(), 200, "[\\x20-\\x7E]", nullptr},
    };
    for (const Row& r : rows) {
        const std::string name = r.field->objectName().toStdString();
        EXPECT_EQ(r.field->maxLength(), r.maxLength) << name;
        EXPECT_EQ(r.field->RegVal.pattern(), QLatin1String(r.pattern)) << name;
        EXPECT_EQ(r.field->TabField.data(), r.tab) << name;
        EXPECT_EQ(r.field->echoMode(), QLineEdit::Normal) << name;
        EXPECT_TRUE(r.field->hasFrame()) << name;
        EXPECT_TRUE(r.field->text().isEmpty()) << name;
    }
}

TEST_F(LoginWindowTest, TheNameFieldsDropTimesAndDivideAsTheyDropOtherSigns)
{
    for (const int page : {0, 1}) {
        login->ConnectPanel()->SetValue(page);
        RegExField* field = page == 0 ? login->JoinName() : login->HostName();
        SCOPED_TRACE(field->objectName().toStdString());
        field->clear();
        field->setFocus();
        // Typed key by key (QTest::keyClicks takes ASCII only).
        for (const QChar c : QStringLiteral("Zo\u00EB\u00D7\u00F71")) {
            // Sends each character as key text with Key_unknown, so the field reacts to the text
            // whatever the key code.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
        // Of Z, o, U+00EB, U+00D7, U+00F7 and 1, the multiplication and division signs are dropped
        // while the accented letter is kept, even though the stored pattern lists only ASCII
        // letters.
        EXPECT_EQ(field->text(), QStringLiteral("Zo\u00EB1"));
        // As pasted.
        field->setText(QStringLiteral("\u00D71"));
        // A pasted string holding one of these signs is refused whole rather than filtered. The
        // trailing digit is lost as well.
        EXPECT_EQ(field->text(), QString());
        field->setText(QStringLiteral("\u00F7\u00F7"));
        EXPECT_EQ(field->text(), QString());
    }
    // Puts the Join page back, since the loop left page 1 selected.
    login->ConnectPanel()->SetValue(0);
}

TEST_F(LoginWindowTest, PortAndPasswordTakeDigitsOnly)
{
    login->ConnectPanel()->SetValue(1);
    for (RegExField* field : {login->HostPort(), login->HostPass()}) {
        field->clear();
        field->setFocus();
        // "6a9-0 01234" gives "69001". The letter, dash and space are dropped, and the digits stop
        // at the field's maxLength of 5, so 2, 3 and 4 are refused.
        QTest::keyClicks(field, QStringLiteral("6a9-0 01234"));
        EXPECT_EQ(field->text(), QStringLiteral("69001")) << field->objectName().toStdString();
        field->clear();
    }
}

TEST_F(LoginWindowTest, TheListsHaveTheirHeadingsAndColumns)
{
    ListBox* hosts = login->OnlineHosts();
    EXPECT_EQ(hosts->columnCount(), 12);
    EXPECT_EQ(hosts->Heading(0), QStringLiteral("Host"));
    EXPECT_EQ(hosts->Heading(1), QStringLiteral("Players"));
    EXPECT_EQ(hosts->Heading(2), QStringLiteral("Round"));
    // The hosts list has 12 columns but shows only the first three.
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(hosts->isColumnHidden(c), c >= 3) << c;
    EXPECT_EQ(hosts->HeadingIndex(), 0);
    // The three visible widths fill the viewport exactly, leaving no horizontal scroll.
    EXPECT_EQ(hosts->columnWidth(0) + hosts->columnWidth(1) + hosts->columnWidth(2), hosts->viewport()->width());

    ListBox* players = login->OnlinePlayers();
    EXPECT_EQ(players->columnCount(), 2);
    EXPECT_EQ(players->Heading(0), QStringLiteral(" "));
    EXPECT_EQ(players->Heading(1), QStringLiteral("Online"));
    // The players list has a fixed 24-pixel first column, and the second column takes the rest of
    // the viewport.
    EXPECT_EQ(players->columnWidth(0), 24);
    EXPECT_EQ(players->columnWidth(1), players->viewport()->width() - 24);
    EXPECT_EQ(players->HeadingIndex(), 1);

    ListBox* options = login->HostOptions();
    EXPECT_EQ(options->columnCount(), 3);
    EXPECT_EQ(options->Heading(0), QStringLiteral("Playing"));
    EXPECT_EQ(options->Heading(1), QStringLiteral("Options"));
    EXPECT_EQ(options->HeadingIndex(), -1);
    // The options list starts with six rows named in column 1, with columns 0 and 2 empty and no
    // heading index.
    const char* const names[] = {"Decks", "Rounds", "Books", "Threes", "Discards", "Black/Red"};
    ASSERT_EQ(options->ListCount(), 6);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(options->Cell(r, 1), QLatin1String(names[r]));
        EXPECT_EQ(options->Cell(r, 0), QString());
        EXPECT_EQ(options->Cell(r, 2), QString());
    }
    // All three lists allow a single selection, start with none selected, and keep a fixed first
    // column.
    for (ListBox* list : {hosts, players, options}) {
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list->ListIndex(), -1);
        EXPECT_FALSE(list->horizontalHeader()->sectionsMovable());
        EXPECT_EQ(list->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
    EXPECT_EQ(hosts->ListCount(), 0);
    EXPECT_EQ(players->ListCount(), 0);
}

TEST_F(LoginWindowTest, TheLobbyConnectionPointsAtTheLobbyServer)
{
    // The lobby socket targets LobbyHost on port 6899 and is not connected when the window opens.
    EXPECT_EQ(login->PlixSock()->Port(), 6899);
    EXPECT_EQ(login->PlixSock()->Address(), Login::LobbyHost());
    EXPECT_FALSE(Login::LobbyHost().isEmpty());
    EXPECT_FALSE(login->PlixSock()->IsConnected());
    EXPECT_TRUE(Login::AboutUrl().startsWith(QStringLiteral("http")));
}

TEST_F(LoginWindowTest, ResizingMovesOnlyTheAnchoredControls)
{
    struct Row { const char* name; QRect wider, taller; };
    // Widened by 50, then made 100 taller than the start.
    const Row rows[] = {
        {"OnlinePlayers", {343, 99, 176, 221}, {343, 99, 126, 221}},
        {"PlixChat", {-1, 319, 520, 76}, {-1, 319, 470, 176}},
        {"PlixSend", {2, 398, 514, 22}, {2, 498, 464, 22}},
        {"Status", {4, 423, 495, 12}, {4, 523, 445, 12}},
        {"OnlineHosts", {-1, 99, 345, 126}, {-1, 99, 345, 126}},
        {"HostOptions", {-1, 224, 345, 96}, {-1, 224, 345, 96}},
        {"Online", {356, 26, 100, 22}, {356, 26, 100, 22}},
        {"Offline", {356, 55, 100, 22}, {356, 55, 100, 22}},
        {"ConnectPanel", {5, -1, 338, 90}, {5, -1, 338, 90}},
        {"JoinButton", {241, 31, 85, 43}, {241, 31, 85, 43}},
    };
    // Widening by 50 adds 50 to the width of OnlinePlayers, PlixChat, PlixSend and Status only.
    login->SetSize(518, 437);
    for (const Row& r : rows)
        EXPECT_EQ(Named(r.name)->geometry(), r.wider) << "wider " << r.name;
    // Measured from the start size, not from the previous step. Adding 100 to the height adds 100
    // to PlixChat's height and moves PlixSend and Status down by 100, while OnlinePlayers keeps
    // its height.
    login->SetSize(468, 537);
    for (const Row& r : rows)
        EXPECT_EQ(Named(r.name)->geometry(), r.taller) << "taller " << r.name;
}

TEST_F(LoginWindowTest, TheCloseBoxOnlyHidesTheWindow)
{
    // close() returns false because the close is refused. The window is hidden but the instance
    // survives, and it is shown again below so later tests see it.
    EXPECT_FALSE(login->close());
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(Login::Instance(), login);
    login->show();
}

} // namespace
