/*
 * Builds the connect window in code and routes each control's events, through the callback slots
 * the widgets expose, to a Login handler of the same prefix. Instance makes the single Login
 * lazily and opens it. The constructor lays the window out, creates and registers the controls,
 * binds the menu handlers, opens the controls, shows the window and only then makes itself the
 * current LoginHooks. The lobby link is a PlixSocket whose five signals go to the PlixSock_
 * handlers. Menu items are looked up on the bar by name on every call.
 */
#include "loginwindow/Login.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "assets/Assets.h"
#include "gamewindow/Game.h"
#include "lobby/LobbyClient.h"
#include "shell/LoginMenubar.h"
#include "protocol/PlixSocket.h"
#include "shell/AnchorPane.h"
#include "shell/EdgeLocks.h"
#include "shell/MenuItem.h"
#include "shell/PrefClass.h"
#include "shell/StaticText.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

namespace {

// The window Instance hands out; the destructor nulls it, so Exists and Instance treat a destroyed
// window as gone.
Login* g_login = nullptr;

// Tab indexes of the connect panel, in the order _CreateControls0 adds its pages: Join first, then
// Host.
enum Page { JoinPage = 0, HostPage = 1 };

const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Look and length cap shared by every editable field: 23 characters for the names, 5 for port and
// password, 200 for the join address and the chat entry.
void StyleField(RegExField* field, int maxLength)
{
    field->setFrame(true);
    field->setFont(StaticText::Face(12));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setMaxLength(maxLength);
    field->setEchoMode(QLineEdit::Normal);
    field->setReadOnly(false);
    // Black on white while the field takes typing; a locked field keeps the style's disabled
    // colours, so it looks locked as a disabled button does.
    QPalette pal = field->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Text, kBlack);
        pal.setColor(group, QPalette::Base, kWhite);
    }
    field->setPalette(pal);
}

// The designs' "#####" mask: up to five digits.
void DigitsOnly(RegExField* field)
{
    // The validator is parented to the field, so it is deleted with the field. The pattern also
    // matches empty text, so a cleared field stays valid, and its five-digit cap agrees with the
    // length of 5 that StyleField sets on the same fields.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), field));
}

// Right-aligned bold black caption in rectangle r; the panel labels end just left of the fields,
// which start at x 54.
StaticText* Label(QWidget* parent, const QRect& r, const QString& text)
{
    auto* t = new StaticText(parent);
    t->setGeometry(r);
    t->setText(text);
    t->SetTextFont(12, true);
    t->SetTextColor(kBlack);
    t->SetTextAlign(Qt::AlignRight);
    return t;
}

// Join and Host share this rectangle, each on a different page of the panel. Both start disabled
// and are neither default nor auto-default, so pressing Enter in a field does not press them.
QPushButton* ConnectButton(QWidget* parent, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(241, 31, 85, 43);
    b->setFont(StaticText::Face(14, true));
    b->setDefault(false);
    b->setAutoDefault(false);
    b->setEnabled(false);
    return b;
}

// Only the first headings.size() columns get a heading: the hosts list has 12 columns but passes
// three. Cells and headings use the same point size.
ListBox* List(QWidget* parent, int columns, const QRect& r, const QStringList& headings, int textSize)
{
    auto* list = new ListBox(columns, parent);
    list->setGeometry(r);
    list->setFont(StaticText::Face(textSize));
    list->horizontalHeader()->setFont(StaticText::Face(textSize));
    for (int c = 0; c < headings.size(); ++c)
        list->SetHeading(c, headings[c]);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Text, kBlack);
    pal.setColor(QPalette::Base, kWhite);
    list->setPalette(pal);
    return list;
}

} // namespace

// The first call creates and opens the window, and later calls return that same window, so Open
// runs once, right after construction.
Login* Login::Instance()
{
    if (!g_login) {
        g_login = new Login();
        g_login->Open();
    }
    return g_login;
}

// Never creates the window, unlike Instance.
bool Login::Exists()
{
    return g_login != nullptr;
}

// These three come from build-time macros, so they are fixed when the program is built.
QString Login::LobbyHost()
{
    return QStringLiteral(ZNK_LOBBY_HOST);
}

QString Login::AboutUrl()
{
    return QStringLiteral(ZNK_ABOUT_URL);
}

QString Login::HelpUrl()
{
    return QStringLiteral(ZNK_LOBBY_HELP_URL);
}

// m_lobby is the first member declared, so it is built before the control pointers even get their
// null initial values; the LobbyClient constructor cannot use any control getter yet.
Login::Login() : ZnkWindow(QSize(468, 437)), m_lobby(std::make_unique<LobbyClient>(*this))
{
    // Order matters: Layout sets the menu bar that AddMenuHandlers binds to, and the controls must
    // exist before they are opened.
    Layout();
    CreateControls();
    AddMenuHandlers();
    // The controls' own opening, before the window's.
    for (RegExField* field : {m_joinName, m_hostName, m_hostPort, m_joinIP, m_hostPass, m_plixSend})
        field->Open();
    // The three lists are opened through Login's own handlers, not through a control method.
    OnlinePlayers_Open();
    HostOptions_Open();
    OnlineHosts_Open();
    m_plixChat->Open();
    // Shown first, then registered, so the current LoginHooks is always a window that is fully
    // built.
    show();
    LoginHooks::SetCurrent(this);
}

// Each global is cleared only if it still points here, so destroying any other Login never
// unregisters the live one.
Login::~Login()
{
    if (LoginHooks::Current() == this)
        LoginHooks::SetCurrent(nullptr);
    if (g_login == this)
        g_login = nullptr;
}

// Fixed starting size of 468 by 437, which can grow to 575 by 600. The window is centred
// horizontally and placed a third of the way down the primary screen's usable area: on a 1920 by
// 1040 area at the origin it goes to (726, 201). Without a primary screen the position is left
// unset.
void Login::Layout()
{
    SetMenuBar(LoginMenubar::Instance());
    SetSize(468, 437);
    SetLimits(468, 437, 575, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        SetPosition(area.x() + (area.width() - 468) / 2, area.y() + (area.height() - 437) / 3);
    }
    // With CustomizeWindowHint only the listed buttons appear, and maximize is not among them.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBackColor(QColor(0xF8, 0xF8, 0xFF));
    setWindowTitle(QStringLiteral("ZNK Connect"));
}

void Login::CreateControls()
{
    _CreateControls0();
}

// Every control gets fixed geometry on the content pane and is registered by name with AddControl.
// Controls given to AddToPage belong to one tab of the connect panel. The lists, chat, entry and
// status sit outside the panel, and some use EdgeLocks so they follow the window's edges when it
// is resized.
void Login::_CreateControls0()
{
    QWidget* pane = Content();

    m_connectPanel = new TabPanel(pane);
    // y of -1 and the list x of -1 below tuck the frame edges just outside the pane.
    m_connectPanel->setGeometry(5, -1, 338, 90);
    m_connectPanel->setFont(StaticText::Face(12));
    m_connectPanel->setDocumentMode(false);
    m_connectPanel->setUsesScrollButtons(false);
    m_connectPanel->AddPage(QStringLiteral("Join Game"));
    m_connectPanel->AddPage(QStringLiteral("Host Game"));
    m_connectPanel->SetValue(JoinPage);
    m_connectPanel->MouseDown = [this](int x, int y) { return ConnectPanel_MouseDown(x, y); };
    m_connectPanel->Change = [this] { ConnectPanel_Change(); };
    AddControl(m_connectPanel, QStringLiteral("ConnectPanel"));

    m_joinButton = ConnectButton(pane, QStringLiteral("Join"));
    m_connectPanel->AddToPage(JoinPage, m_joinButton);
    // Presses on this button pass through eventFilter to JoinButton_MouseDown before the button
    // sees them.
    m_joinButton->installEventFilter(this);
    connect(m_joinButton, &QPushButton::clicked, this, [this] { JoinButton_Action(); });
    AddControl(m_joinButton, QStringLiteral("JoinButton"));

    m_joinName = new RegExField(pane);
    m_joinName->setGeometry(54, 30, 170, 22);
    // 23 is the same limit as LobbyText::NameMax, the longest name the lobby takes.
    StyleField(m_joinName, 23);
    m_joinName->LettersOnly = true;
    m_connectPanel->AddToPage(JoinPage, m_joinName);
    m_joinName->SetTabField = [this](QWidget*& f) { JoinName_SetTabField(f); };
    m_joinName->RegExPattern = [this] { return JoinName_RegExPattern(); };
    m_joinName->TextChanged = [this] { JoinName_TextChanged(); };
    AddControl(m_joinName, QStringLiteral("JoinName"));

    m_staticText1 = Label(pane, QRect(9, 33, 40, 16), QStringLiteral("Name:"));
    m_connectPanel->AddToPage(JoinPage, m_staticText1);
    AddControl(m_staticText1, QStringLiteral("StaticText1"));

    m_ipTxt = Label(pane, QRect(9, 59, 40, 16), QStringLiteral("IP:"));
    m_connectPanel->AddToPage(JoinPage, m_ipTxt);
    AddControl(m_ipTxt, QStringLiteral("IPtxt"));

    m_hostButton = ConnectButton(pane, QStringLiteral("Host"));
    m_connectPanel->AddToPage(HostPage, m_hostButton);
    m_hostButton->installEventFilter(this);
    connect(m_hostButton, &QPushButton::clicked, this, [this] { HostButton_Action(); });
    AddControl(m_hostButton, QStringLiteral("HostButton"));

    m_hostName = new RegExField(pane);
    m_hostName->setGeometry(54, 30, 170, 22);
    StyleField(m_hostName, 23);
    m_hostName->LettersOnly = true;
    m_connectPanel->AddToPage(HostPage, m_hostName);
    m_hostName->SetTabField = [this](QWidget*& f) { HostName_SetTabField(f); };
    m_hostName->TextChanged = [this] { HostName_TextChanged(); };
    m_hostName->RegExPattern = [this] { return HostName_RegExPattern(); };
    AddControl(m_hostName, QStringLiteral("HostName"));

    m_hostPort = new RegExField(pane);
    m_hostPort->setGeometry(54, 56, 63, 22);
    StyleField(m_hostPort, 5);
    DigitsOnly(m_hostPort);
    m_connectPanel->AddToPage(HostPage, m_hostPort);
    m_hostPort->SetTabField = [this](QWidget*& f) { HostPort_SetTabField(f); };
    AddControl(m_hostPort, QStringLiteral("HostPort"));

    m_staticText3 = Label(pane, QRect(9, 33, 40, 16), QStringLiteral("Name:"));
    m_connectPanel->AddToPage(HostPage, m_staticText3);
    AddControl(m_staticText3, QStringLiteral("StaticText3"));

    m_staticText4 = Label(pane, QRect(9, 59, 40, 16), QStringLiteral("Port:"));
    m_connectPanel->AddToPage(HostPage, m_staticText4);
    AddControl(m_staticText4, QStringLiteral("StaticText4"));

    m_joinIP = new RegExField(pane);
    m_joinIP->setGeometry(54, 56, 170, 22);
    // Long enough for a host name followed by ":port".
    StyleField(m_joinIP, 200);
    m_connectPanel->AddToPage(JoinPage, m_joinIP);
    m_joinIP->SetTabField = [this](QWidget*& f) { JoinIP_SetTabField(f); };
    m_joinIP->RegExPattern = [this] { return JoinIP_RegExPattern(); };
    m_joinIP->TextChanged = [this] { JoinIP_TextChanged(); };
    // Focus entering this field is caught in eventFilter and passed to JoinIP_GotFocus.
    m_joinIP->installEventFilter(this);
    AddControl(m_joinIP, QStringLiteral("JoinIP"));

    m_staticText7 = Label(pane, QRect(118, 59, 38, 16), QStringLiteral("Pass:"));
    m_connectPanel->AddToPage(HostPage, m_staticText7);
    AddControl(m_staticText7, QStringLiteral("StaticText7"));

    // On the Host page the password shares the second row with the port and sits to its right.
    m_hostPass = new RegExField(pane);
    m_hostPass->setGeometry(161, 56, 63, 22);
    StyleField(m_hostPass, 5);
    DigitsOnly(m_hostPass);
    m_connectPanel->AddToPage(HostPage, m_hostPass);
    m_hostPass->SetTabField = [this](QWidget*& f) { HostPass_SetTabField(f); };
    m_hostPass->TextChanged = [this] { HostPass_TextChanged(); };
    AddControl(m_hostPass, QStringLiteral("HostPass"));

    // Per LobbyWindow the first column, 24 pixels under a blank heading, holds the player's
    // picture and the second holds the name.
    m_onlinePlayers = List(pane, 2, QRect(343, 99, 126, 221), {QStringLiteral(" "), QStringLiteral("Online")}, 12);
    m_onlinePlayers->SetColumnWidths(QStringLiteral("24"));
    m_onlinePlayers->SetHeadingIndex(1);
    m_onlinePlayers->SetDefaultRowHeight(-1);
    m_onlinePlayers->SetGridLines(true);
    EdgeLocks::Set(m_onlinePlayers, EdgeLocks::Left | EdgeLocks::Right);
    m_onlinePlayers->Change = [this] { OnlinePlayers_Change(); };
    m_onlinePlayers->CellClick = [this](int r, int c, int x, int y) { return OnlinePlayers_CellClick(r, c, x, y); };
    AddControl(m_onlinePlayers, QStringLiteral("OnlinePlayers"));

    // The six rule rows are fixed here, with the rule name in the middle column. The Playing and
    // blank columns start empty; the 48% and 20% widths leave the rest of the width to the blank
    // third column.
    m_hostOptions = List(pane, 3, QRect(-1, 224, 345, 96),
                         {QStringLiteral("Playing"), QStringLiteral("Options"), QStringLiteral(" ")}, 10);
    m_hostOptions->SetColumnWidths(QStringLiteral("48%,20%"));
    m_hostOptions->SetHeadingIndex(-1);
    m_hostOptions->SetDefaultRowHeight(12);
    m_hostOptions->SetGridLines(true);
    for (const char* name : {"Decks", "Rounds", "Books", "Threes", "Discards", "Black/Red"})
        m_hostOptions->AddRow({QString(), QLatin1String(name), QString()});
    m_hostOptions->MouseDown = [this](int x, int y) { return HostOptions_MouseDown(x, y); };
    // Painting of each cell goes through HostOptions_CellTextPaint, and its bool result is
    // returned to the list.
    m_hostOptions->CellTextPaint = [this](QPainter& g, int r, int c, int x, int y) {
        return HostOptions_CellTextPaint(g, r, c, x, y);
    };
    AddControl(m_hostOptions, QStringLiteral("HostOptions"));

    // Parented to the window, so it is deleted with it. Only the port and the lobby address are
    // set here. Each signal is tied to its handler before the socket is used.
    m_plixSock = new PlixSocket(this);
    m_plixSock->SetPort(6899);
    m_plixSock->SetAddress(LobbyHost());
    connect(m_plixSock, &PlixSocket::ErrReceived, this, &Login::PlixSock_ErrReceived);
    connect(m_plixSock, &PlixSocket::CmdReceived, this, &Login::PlixSock_CmdReceived);
    connect(m_plixSock, &PlixSocket::Disconnected, this, &Login::PlixSock_Disconnected);
    connect(m_plixSock, &PlixSocket::ZNKConnected, this, &Login::PlixSock_ZNKConnected);
    connect(m_plixSock, &PlixSocket::ErrFlood, this, &Login::PlixSock_ErrFlood);
    AddControl(m_plixSock, QStringLiteral("PlixSock"));

    m_status = new StaticText(pane);
    m_status->setGeometry(4, 423, 445, 12);
    m_status->SetTextFont(10, true);
    m_status->SetTextColor(kBlack);
    m_status->SetTextAlign(Qt::AlignLeft);
    EdgeLocks::Set(m_status, EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Bottom);
    AddControl(m_status, QStringLiteral("Status"));

    // Twelve columns, but the three given widths already add up to 100%: only Host, Players and
    // Round are given room. Per LobbyWindow the remaining columns carry the address and the rules.
    m_onlineHosts = List(pane, 12, QRect(-1, 99, 345, 126),
                         {QStringLiteral("Host"), QStringLiteral("Players"), QStringLiteral("Round")}, 12);
    m_onlineHosts->SetColumnWidths(QStringLiteral("54%,23%,23%"));
    m_onlineHosts->SetHeadingIndex(0);
    m_onlineHosts->SetDefaultRowHeight(17);
    m_onlineHosts->SetGridLines(false);
    m_onlineHosts->Change = [this] { OnlineHosts_Change(); };
    AddControl(m_onlineHosts, QStringLiteral("OnlineHosts"));

    m_plixSend = new RegExField(pane);
    m_plixSend->setGeometry(2, 398, 464, 22);
    StyleField(m_plixSend, 200);
    EdgeLocks::Set(m_plixSend, EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Bottom);
    // Enter in the chat entry goes to PlixSend_EnterKey; typing is limited by
    // PlixSend_RegExPattern.
    m_plixSend->EnterKey = [this] { PlixSend_EnterKey(); };
    m_plixSend->RegExPattern = [this] { return PlixSend_RegExPattern(); };
    AddControl(m_plixSend, QStringLiteral("PlixSend"));

    // The window opens in the offline state: Online is disabled and shows the off icon, while
    // Offline is enabled and shows the on icon. Neither button takes focus, so keyboard focus
    // stays in the fields.
    m_online = new OnOffButton(pane);
    m_online->SetIcon(Assets::OffButton());
    m_online->setGeometry(356, 26, 100, 22);
    m_online->setText(QStringLiteral("Online"));
    m_online->setFont(StaticText::Face(12));
    m_online->setFocusPolicy(Qt::NoFocus);
    m_online->setEnabled(false);
    m_online->Pushed = [this] { Online_Pushed(); };
    m_online->MouseDown = [this](int x, int y) { return Online_MouseDown(x, y); };
    AddControl(m_online, QStringLiteral("Online"));

    m_offline = new OnOffButton(pane);
    m_offline->SetIcon(Assets::OnButton());
    m_offline->setGeometry(356, 55, 100, 22);
    m_offline->setText(QStringLiteral("Offline"));
    m_offline->setFont(StaticText::Face(12));
    m_offline->setFocusPolicy(Qt::NoFocus);
    m_offline->Pushed = [this] { Offline_Pushed(); };
    m_offline->MouseDown = [this](int x, int y) { return Offline_MouseDown(x, y); };
    AddControl(m_offline, QStringLiteral("Offline"));

    // Read-only, with typing done in PlixSend. Locked to all four edges, so this pane takes up the
    // window's growth in both directions.
    m_plixChat = new ScrollField(pane);
    m_plixChat->setGeometry(-1, 319, 470, 76);
    m_plixChat->setReadOnly(true);
    m_plixChat->setFont(StaticText::Face(12));
    m_plixChat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_plixChat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_plixChat->TimeStamp = false;
    m_plixChat->TimeColor = kBlack;
    EdgeLocks::Set(m_plixChat, EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    m_plixChat->Opened = [this] { PlixChat_Opened(); };
    m_plixChat->KeyDown = [this](const QString& key) { return PlixChat_KeyDown(key); };
    AddControl(m_plixChat, QStringLiteral("PlixChat"));
}

// Only three widgets are filtered. Focus entering JoinIP runs JoinIP_GotFocus and the event still
// goes on. A press on either connect button is swallowed when its MouseDown handler returns true,
// so the button never sees that click. Every other event goes to ZnkWindow.
bool Login::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_joinIP && event->type() == QEvent::FocusIn) {
        JoinIP_GotFocus();
    } else if ((watched == m_joinButton || watched == m_hostButton) && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The point is in the pressed button's own coordinates.
        const QPoint at = me->position().toPoint();
        const bool consumed = watched == m_joinButton ? JoinButton_MouseDown(at.x(), at.y())
                                                      : HostButton_MouseDown(at.x(), at.y());
        if (consumed)
            return true;
    }
    return ZnkWindow::eventFilter(watched, event);
}

// --- The fields' character patterns and Tab order, part of their design

void Login::JoinName_SetTabField(QWidget*& field)
{
    // Tab order cycles within each page: name, address, name on Join; name, port, password, name
    // on Host.
    field = m_joinIP;
}

QString Login::JoinName_RegExPattern()
{
    // One character class: backspace (0x08), tab (0x09), ASCII letters and digits.
    return QStringLiteral("[\\x08\\x09a-zA-Z0-9]");
}

void Login::HostName_SetTabField(QWidget*& field)
{
    field = m_hostPort;
}

QString Login::HostName_RegExPattern()
{
    return QStringLiteral("[\\x08\\x09a-zA-Z0-9]");
}

void Login::HostPort_SetTabField(QWidget*& field)
{
    field = m_hostPass;
}

void Login::JoinIP_SetTabField(QWidget*& field)
{
    field = m_joinName;
}

QString Login::JoinIP_RegExPattern()
{
    // Same as the name pattern plus dot and colon, for dotted addresses and the ":port" that
    // JoinAddress::Read splits off.
    return QStringLiteral("[\\x08\\x09a-zA-Z0-9.:]");
}

void Login::HostPass_SetTabField(QWidget*& field)
{
    field = m_hostName;
}

QString Login::PlixSend_RegExPattern()
{
    // Printable ASCII from space to tilde; unlike the name patterns, tab and backspace are not
    // listed.
    return QStringLiteral("[\\x20-\\x7E]");
}

// --- Menu items

MenuItem* Login::BarItem(const char* name, int index) const
{
    // Returns null without a bar or for an index below -1; the plain item getters pass the default
    // of -1.
    MenuItem* bar = MenuBar();
    if (!bar || (index < -1))
        return nullptr;
    return bar->Find(QLatin1String(name), index);
}

MenuItem* Login::FileMenu() const { return BarItem("FileMenu"); }
MenuItem* Login::FileAboutZNK() const { return BarItem("FileAboutZNK"); }
MenuItem* Login::FileQuit() const { return BarItem("FileQuit"); }
MenuItem* Login::EditMenu() const { return BarItem("EditMenu"); }
MenuItem* Login::EditCut() const { return BarItem("EditCut"); }
MenuItem* Login::EditCopy() const { return BarItem("EditCopy"); }
MenuItem* Login::EditPaste() const { return BarItem("EditPaste"); }
MenuItem* Login::EditClear() const { return BarItem("EditClear"); }
MenuItem* Login::ChatMenu() const { return BarItem("ChatMenu"); }
// Pref getters return null for every negative index, -1 included, so -1 never reaches BarItem
// through them.
MenuItem* Login::ChatPref(int index) const { return index < 0 ? nullptr : BarItem("ChatPref", index); }
MenuItem* Login::OptionsMenu() const { return BarItem("OptionsMenu"); }
MenuItem* Login::DecksOption() const { return BarItem("DecksOption"); }
MenuItem* Login::DecksPref(int index) const { return index < 0 ? nullptr : BarItem("DecksPref", index); }
MenuItem* Login::rPointsOption() const { return BarItem("rPointsOption"); }
MenuItem* Login::rPointsPref(int index) const { return index < 0 ? nullptr : BarItem("rPointsPref", index); }
MenuItem* Login::bPointsOption() const { return BarItem("bPointsOption"); }
MenuItem* Login::bPointsPref(int index) const { return index < 0 ? nullptr : BarItem("bPointsPref", index); }
MenuItem* Login::ThreesOption() const { return BarItem("ThreesOption"); }
MenuItem* Login::ThreesPref(int index) const { return index < 0 ? nullptr : BarItem("ThreesPref", index); }
MenuItem* Login::DiscardOption() const { return BarItem("DiscardOption"); }
MenuItem* Login::DiscardPref(int index) const { return index < 0 ? nullptr : BarItem("DiscardPref", index); }
MenuItem* Login::BlackOption() const { return BarItem("BlackOption"); }
MenuItem* Login::BlackPref(int index) const { return index < 0 ? nullptr : BarItem("BlackPref", index); }
MenuItem* Login::RedOption() const { return BarItem("RedOption"); }
MenuItem* Login::RedPref(int index) const { return index < 0 ? nullptr : BarItem("RedPref", index); }
MenuItem* Login::WildOption() const { return BarItem("WildOption"); }
MenuItem* Login::WildPref(int index) const { return index < 0 ? nullptr : BarItem("WildPref", index); }
MenuItem* Login::MaxOption() const { return BarItem("MaxOption"); }
MenuItem* Login::MaxPref(int index) const { return index < 0 ? nullptr : BarItem("MaxPref", index); }
MenuItem* Login::JoinOption() const { return BarItem("JoinOption"); }
MenuItem* Login::JoinPref(int index) const { return index < 0 ? nullptr : BarItem("JoinPref", index); }
MenuItem* Login::SpeedOption() const { return BarItem("SpeedOption"); }
MenuItem* Login::SpeedPref(int index) const { return index < 0 ? nullptr : BarItem("SpeedPref", index); }

// Each Pref item name is bound to its _Action method; the handler passes the chosen item's Index
// and returns that action's result. The lambdas capture the window and the member pointer by
// value. bar is used without a null check, so Layout must have set the menu bar before this runs.
void Login::AddMenuHandlers()
{
    MenuItem* bar = MenuBar();
    auto bind = [bar](const char* name, bool (Login::*handler)(int), Login* self) {
        bar->AddHandler(QLatin1String(name), [self, handler](MenuItem* m) { return (self->*handler)(m->Index()); });
    };
    // About takes no index, so it is bound directly instead of through bind.
    bar->AddHandler(QStringLiteral("FileAboutZNK"), [this](MenuItem*) { return FileAboutZNK_Action(); });
    bind("rPointsPref", &Login::rPointsPref_Action, this);
    bind("bPointsPref", &Login::bPointsPref_Action, this);
    bind("ThreesPref", &Login::ThreesPref_Action, this);
    bind("DiscardPref", &Login::DiscardPref_Action, this);
    bind("MaxPref", &Login::MaxPref_Action, this);
    bind("ChatPref", &Login::ChatPref_Action, this);
    bind("DecksPref", &Login::DecksPref_Action, this);
    bind("JoinPref", &Login::JoinPref_Action, this);
    bind("BlackPref", &Login::BlackPref_Action, this);
    bind("RedPref", &Login::RedPref_Action, this);
    bind("WildPref", &Login::WildPref_Action, this);
    bind("SpeedPref", &Login::SpeedPref_Action, this);
}
