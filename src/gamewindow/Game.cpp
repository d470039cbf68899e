/*
 * Builds the single table window and wires its controls. Instance creates it on first use and
 * calls Open. The constructor lays the window out, creates every control, registers the menu
 * handlers and records the window as znkGlobals::Table and cServer's window. The destructor undoes
 * each registration only while it still points here. Each control is registered with AddControl
 * under a name and, for arrays, an index. Menu items are looked up on the bar on every call.
 */
#include "gamewindow/Game.h"

#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "gamewindow/GameMenubar.h"
#include "gamewindow/HostTable.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "protocol/GameLine.h"
#include "protocol/JoinedLink.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "robot/AutoSocket.h"
#include "robot/RobotSeats.h"
#include "rounds/RoundFlow.h"
#include "shell/AnchorPane.h"
#include "shell/EdgeLocks.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

// The one instance. Instance sets it and the destructor clears it.
Game* g_game = nullptr;

// The seat rows as the window is built (seat 0 at the bottom). The spacing is irregular on
// purpose; a table size lays the rows out again.
struct SeatRow
{
    QRect turnColor, playerName, hostMsg, scoreMsg, foot;
    int bookTop;
    int strikeY;
};
// Indexed by seat. bookTop is the top of that row's twelve books and strikeY is the height of its
// strike line.
const std::array<SeatRow, Game::Seats> kRows = {{
    {{0, 227, 619, 16}, {7, 228, 130, 13}, {148, 228, 378, 13}, {532, 228, 85, 13}, {7, 243, 43, 60}, 243, 272},
    {{0, 152, 619, 16}, {8, 153, 130, 13}, {148, 153, 378, 13}, {532, 153, 85, 13}, {7, 168, 43, 60}, 168, 197},
    {{0, 76, 619, 16}, {8, 77, 130, 13}, {148, 77, 378, 13}, {532, 77, 85, 13}, {7, 92, 43, 60}, 92, 121},
    {{0, 0, 619, 17}, {8, 1, 130, 13}, {148, 1, 378, 13}, {532, 1, 85, 13}, {7, 16, 43, 60}, 16, 45},
}};
// The strike lines run across the window from x 4 to x 622 at their row's strikeY.
constexpr int kStrikeX1 = 4;
constexpr int kStrikeX2 = 622;
constexpr int kBookLeft = 59;
constexpr int kBookStep = 47;
const QSize kBookSize(43, 60);

const QColor kTurnFill(0xFF, 0xFF, 0xCC);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Used for the host-message and score labels: blue 10-point text in the row's rectangle, with only
// the alignment varying.
StaticText* SeatLabel(QWidget* parent, const QRect& r, Qt::Alignment align)
{
    auto* t = new StaticText(parent);
    t->setGeometry(r);
    t->SetTextFont(10);
    t->SetTextColor(kBlue);
    t->SetTextAlign(align);
    return t;
}

} // namespace

Game* Game::Instance()
{
    // Open runs once, right after construction, and a second call returns the same window without
    // opening it again.
    if (!g_game) {
        g_game = new Game();
        g_game->Open();
    }
    return g_game;
}

bool Game::Exists()
{
    // Tells callers whether the window exists without creating it, unlike Instance.
    return g_game != nullptr;
}

Game::Game()
    : ZnkWindow(QSize(628, 517)), m_rounds(std::make_unique<RoundFlow>(*this)),
      m_robotSeats(std::make_unique<RobotSeats>(*this)), m_joined(std::make_unique<JoinedLink>(*this))
{
    // AddMenuHandlers uses the bar that Layout installs without checking for null, so Layout must
    // come first.
    Layout();
    CreateControls();
    AddMenuHandlers();
    znkGlobals::Table = this;
    cServer::SetWindow(this);
    // The controls' own opening: the rules list sets itself up; the chat pane and the entry
    // line ask their owner for settings and pattern.
    m_chat->Open();
    m_send->Open();
    // Shown from the moment it is built.
    show();
}

Game::~Game()
{
    // Each global is cleared only if it still names this window, so a registration made by another
    // window is left alone.
    if (znkGlobals::Table == this)
        znkGlobals::Table = nullptr;
    if (cServer::Window() == this)
        cServer::SetWindow(nullptr);
    if (g_game == this)
        g_game = nullptr;
}

void Game::Layout()
{
    SetMenuBar(GameMenubar::Instance());
    SetSize(628, 517);
    // The width is fixed at 628, and the height may range from 517 to 800.
    SetLimits(628, 517, 628, 800);
    // Where a table size puts it, so applying one later does not make it jump.
    SetPosition(12, 48);
    SetBackColor(QColor(0xF8, 0xF8, 0xFF));
    setWindowTitle(QStringLiteral("Quillory [Offline]"));
}

void Game::CreateControls()
{
    QWidget* pane = Content();

    for (int i = 0; i < Seats; ++i) {
        auto* r = new RectangleControl(pane);
        r->setGeometry(kRows[i].turnColor);
        r->SetFillColor(kTurnFill);
        r->SetBorderWidth(0);
        r->SetBorderColor(kBlack);
        // A seat's turn highlight starts hidden and disabled.
        r->hide();
        r->setEnabled(false);
        AddControl(r, QStringLiteral("TurnColor"), i);
        m_turnColor[i] = r;
    }

    m_hand = new HandCanvas(pane);
    m_hand->setGeometry(96, 310, 512, 96);
    m_hand->setFocusPolicy(Qt::NoFocus);
    AddControl(m_hand, QStringLiteral("Hand"));
    connect(m_hand, &HandCanvas::MouseDown, this, [this](int x, int y) { Hand_MouseDown(x, y); });

    for (int i = 0; i < Seats; ++i) {
        // Seat 0 is the local seat, so only it invites a click to play.
        auto* name = new PlayerText(i == 0 ? QStringLiteral("[ Click to Play ]") : QStringLiteral("[ Waiting for Player ]"),
                                    pane);
        name->setGeometry(kRows[i].playerName);
        name->SetTextColor(kBlack);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        name->Disable(false);
        name->MouseDown = [this, i](int x, int y) { return PlayerName_MouseDown(i, x, y); };
        AddControl(name, QStringLiteral("PlayerName"), i);
        m_playerName[i] = name;
    }

    for (int n = 0; n < BookCount; ++n) {
        auto* book = new BookCanvas(n, pane);
        // Twelve books per row, with row n/12 taking kRows' bookTop. For example, book 13 sits in
        // column 1 of row 1 at x = 59 + 47 = 106, y = 168.
        book->setGeometry(QRect(QPoint(kBookLeft + kBookStep * (n % 12), kRows[n / 12].bookTop), kBookSize));
        book->setFocusPolicy(Qt::NoFocus);
        AddControl(book, QStringLiteral("Books"), n);
        connect(book, &BookCanvas::MouseDown, this, [this](int index, int x, int y) { Books_MouseDown(index, x, y); });
        m_books[n] = book;
    }

    for (int i = 0; i < Seats; ++i) {
        auto* foot = new FootCanvas(pane);
        foot->setGeometry(kRows[i].foot);
        foot->Enabled = false;
        foot->NoDraw = false;
        foot->Penalty = false;
        foot->setFocusPolicy(Qt::NoFocus);
        AddControl(foot, QStringLiteral("Foot"), i);
        m_foot[i] = foot;
    }
    // Must run after the feet exist. Every book gets pointers to all four feet.
    for (BookCanvas* book : m_books)
        for (int i = 0; i < Seats; ++i)
            book->Feet[i] = m_foot[i];

    auto makeStrike = [this, pane](int i) {
        auto* line = new LineControl(pane);
        line->SetBorderColor(kRed);
        line->SetBorderWidth(1);
        line->SetPoints(kStrikeX1, kRows[i].strikeY, kStrikeX2, kRows[i].strikeY);
        line->hide();
        AddControl(line, QStringLiteral("Strike"), i);
        m_strike[i] = line;
    };
    // Qt stacks sibling widgets in creation order, so seats 3 to 1 get their strike lines here and
    // seat 0 gets its line after the draw button, at 606. Reordering these calls changes which
    // controls draw over which.
    for (int i = 3; i >= 1; --i)
        makeStrike(i);

    for (int i = 3; i >= 0; --i) {
        m_hostMsg[i] = SeatLabel(pane, kRows[i].hostMsg, Qt::AlignLeft);
        AddControl(m_hostMsg[i], QStringLiteral("HostMsg"), i);
    }

    m_staticText1 = new StaticText(pane);
    m_staticText1->setGeometry(2, 498, 30, 12);
    m_staticText1->setText(QStringLiteral("Chat"));
    m_staticText1->SetTextFont(12, true);
    m_staticText1->SetTextColor(kBlue);
    m_staticText1->SetTextAlign(Qt::AlignRight);
    EdgeLocks::Set(m_staticText1, EdgeLocks::Bottom);
    m_staticText1->MouseDown = [this](int x, int y) { return StaticText1_MouseDown(x, y); };
    AddControl(m_staticText1, QStringLiteral("StaticText1"));

    // Menu k passes its own index and the chosen action's text to PlayerMenu_Action. Menu 0 is
    // made here; menus 1 and 2 come after the chat pane.
    auto makeSeatMenu = [this](int k) {
        auto* menu = new QMenu(this);
        connect(menu, &QMenu::triggered, this, [this, k](QAction* a) { PlayerMenu_Action(k, a->text()); });
        AddControl(menu, QStringLiteral("PlayerMenu"), k);
        m_playerMenu[k] = menu;
    };
    makeSeatMenu(0);

    m_discard = new CanvasControl(pane);
    m_discard->SetBackdrop(Assets::NoDiscard());
    m_discard->setGeometry(6, 310, 71, 96);
    m_discard->setFocusPolicy(Qt::NoFocus);
    m_discard->MouseDown = [this](int x, int y) { return Discard_MouseDown(x, y); };
    m_discard->Paint = [this](QPainter& g) { Discard_Paint(g); };
    AddControl(m_discard, QStringLiteral("Discard"));

    // Inside the pile; the designs give its place in window coordinates (9, 370).
    m_draw = new BevelButton(m_discard);
    // The button is a child of the pile, so its window position is shifted by the pile's origin:
    // (9, 370) - (6, 310) gives (3, 60).
    m_draw->setGeometry(QRect(QPoint(9, 370) - m_discard->pos(), QSize(65, 22)));
    m_draw->setText(QStringLiteral("DRAW 2"));
    m_draw->setFont(StaticText::Face(12, true));
    m_draw->setFocusPolicy(Qt::NoFocus);
    m_draw->setAutoDefault(false);
    m_draw->setCheckable(false);
    m_draw->hide();
    m_draw->setEnabled(false);
    // A new window starts with no pile asked for or taken, as its controls once did.
    znkGlobals::PileAsked = false;
    znkGlobals::PileJustTaken = false;
    // Nor a marker judged green.
    znkGlobals::MeldReachable = false;
    // Both lock markers are set from the flags just reset above, so these lines must stay after
    // the reset.
    m_draw->LockLeft.Show(znkGlobals::PileAsked);
    m_discard->LockLeft.Show(znkGlobals::PileJustTaken);
    connect(m_draw, &QPushButton::clicked, this, [this] { Draw_Action(); });
    AddControl(m_draw, QStringLiteral("Draw"));

    makeStrike(0);

    for (int i = 3; i >= 0; --i) {
        m_scoreMsg[i] = SeatLabel(pane, kRows[i].scoreMsg, Qt::AlignRight);
        AddControl(m_scoreMsg[i], QStringLiteral("ScoreMsg"), i);
    }

    // A repeating 60 ms timer that starts at once. It holds the same feet as the books.
    m_showFireworks = new FireworkTimer(this);
    m_showFireworks->setSingleShot(false);
    m_showFireworks->setInterval(60);
    for (int i = 0; i < Seats; ++i)
        m_showFireworks->Feet[i] = m_foot[i];
    m_showFireworks->start();
    AddControl(m_showFireworks, QStringLiteral("ShowFireworks"));

    // The link to a host starts with no address and port 6900. Its signals go to the Client_
    // handlers.
    m_client = new PlixSocket(this);
    m_client->SetAddress(QString());
    m_client->SetPort(6900);
    connect(m_client, &PlixSocket::HashReceived, this, &Game::Client_HashReceived);
    connect(m_client, &PlixSocket::ErrReceived, this, &Game::Client_ErrReceived);
    connect(m_client, &PlixSocket::CmdReceived, this, &Game::Client_CmdReceived);
    connect(m_client, &PlixSocket::Disconnected, this, &Game::Client_Disconnected);
    connect(m_client, &PlixSocket::ZNKConnected, this, &Game::Client_ZNKConnected);
    connect(m_client, &PlixSocket::ErrFlood, this, &Game::Client_ErrFlood);
    AddControl(m_client, QStringLiteral("Client"));

    m_handScroll = new QScrollBar(Qt::Horizontal, pane);
    m_handScroll->setGeometry(83, 395, 538, 14);
    // The scroll bar starts with the range 0..0 and hidden. The hand is tied to it, to the draw
    // button and to seat 0's foot.
    m_handScroll->setRange(0, 0);
    m_handScroll->setValue(0);
    m_handScroll->setSingleStep(1);
    m_handScroll->setPageStep(1);
    m_handScroll->setTracking(true);
    m_handScroll->setFocusPolicy(Qt::StrongFocus);
    m_handScroll->hide();
    AddControl(m_handScroll, QStringLiteral("HandScroll"));
    // The hand follows its scroll bar itself.
    m_hand->SetScrollBar(m_handScroll);
    m_hand->DrawButton = m_draw;
    m_hand->OwnFoot = m_foot[0];

    m_send = new RegExField(pane);
    m_send->setGeometry(36, 493, 590, 22);
    m_send->setFrame(true);
    m_send->setEchoMode(QLineEdit::Normal);
    m_send->setReadOnly(false);
    // Chat input is capped at GameLine::ChatMax characters.
    m_send->setMaxLength(GameLine::ChatMax);
    m_send->setFont(StaticText::Face(12));
    {
        QPalette pal = m_send->palette();
        pal.setColor(QPalette::Text, kBlack);
        pal.setColor(QPalette::Base, kWhite);
        m_send->setPalette(pal);
    }
    EdgeLocks::Set(m_send, EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Bottom);
    m_send->EnterKey = [this] { Send_EnterKey(); };
    // The pattern is asked for through this callback rather than stored, so it is read fresh when
    // needed.
    m_send->RegExPattern = [this] { return Send_RegExPattern(); };
    AddControl(m_send, QStringLiteral("Send"));

    m_options = new RulesList(znkGlobals::Options, pane);
    m_options->setGeometry(459, 411, 170, 80);
    EdgeLocks::Set(m_options, EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    // Reads CanPlay at call time, so later changes to the field reach the rules list.
    m_options->CanPlay = [this] { return CanPlay; };
    AddControl(m_options, QStringLiteral("Options"));

    // One socket per robot seat, each tied to the shared HostTable. Every signal forwards the
    // robot's index k to its handler.
    for (int k = 0; k < Robots; ++k) {
        auto* robot = new AutoSocket(this);
        robot->SetTable(&HostTable::Get());
        connect(robot, &PlixSocket::ErrReceived, this, [this, k](const QString& t) { AutoPlayer_ErrReceived(k, t); });
        connect(robot, &PlixSocket::Disconnected, this, [this, k] { AutoPlayer_Disconnected(k); });
        connect(robot, &PlixSocket::CmdReceived, this,
                [this, k](const QString& c, const QString& d) { AutoPlayer_CmdReceived(k, c, d); });
        connect(robot, &PlixSocket::ZNKConnected, this, [this, k] { AutoPlayer_ZNKConnected(k); });
        AddControl(robot, QStringLiteral("AutoPlayer"), k);
        m_autoPlayer[k] = robot;
    }

    for (int k = 0; k < Robots; ++k) {
        // Each robot gets a repeating one-second timer, which is not started here.
        auto* timer = new QTimer(this);
        timer->setSingleShot(false);
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, [this, k] { AutoTimer_Action(k); });
        AddControl(timer, QStringLiteral("AutoTimer"), k);
        m_autoTimer[k] = timer;
    }

    m_chat = new ScrollField(pane);
    m_chat->setGeometry(-1, 411, 460, 80);
    m_chat->setLineWrapMode(QTextEdit::WidgetWidth);
    m_chat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_chat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chat->setReadOnly(true);
    m_chat->setFrameShape(QFrame::Box);
    m_chat->setFont(StaticText::Face(12));
    {
        QPalette pal = m_chat->palette();
        pal.setColor(QPalette::Text, kBlack);
        pal.setColor(QPalette::Base, kWhite);
        m_chat->setPalette(pal);
    }
    m_chat->TimeStamp = false;
    m_chat->TimeColor = kBlack;
    EdgeLocks::Set(m_chat, EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    m_chat->Opened = [this] { Chat_Opened(); };
    m_chat->KeyDown = [this](const QString& key) { return Chat_KeyDown(key); };
    AddControl(m_chat, QStringLiteral("Chat"));
    // Set here because the chat pane must exist before the rules list can point at it.
    m_options->FocusTarget = m_chat;

    makeSeatMenu(1);
    makeSeatMenu(2);

    // A repeating 40-second timer that runs from creation.
    m_blowHorn = new QTimer(this);
    m_blowHorn->setSingleShot(false);
    m_blowHorn->setInterval(40000);
    connect(m_blowHorn, &QTimer::timeout, this, [this] { BlowHorn_Action(); });
    m_blowHorn->start();
    AddControl(m_blowHorn, QStringLiteral("BlowHorn"));
}

bool Game::AutoDraw() const
{
    // The setting lives only in the rules list. The window keeps no copy, so its getter and setter
    // delegate.
    return m_options->AutoDraw;
}

void Game::SetAutoDraw(bool on)
{
    m_options->SetAutoDraw(on);
}

// --- TableHooks

void Game::ChatAdd(const QString& line)
{
    m_chat->Add(line);
}

void Game::ShowNoDiscard()
{
    // Restores the empty-pile picture the pile was created with.
    m_discard->SetBackdrop(Assets::NoDiscard());
}

// The "Chat" label takes no clicks.
bool Game::StaticText1_MouseDown(int, int)
{
    return false;
}

// --- Menu items

MenuItem* Game::BarItem(const char* name, int index) const
{
    // Looks up the item by name on each call. An index of -1 means the item is not one of an
    // array's members, and the result is nullptr when the window has no bar.
    MenuItem* bar = MenuBar();
    return bar ? bar->Find(QLatin1String(name), index) : nullptr;
}

MenuItem* Game::GameMenu() const { return BarItem("GameMenu"); }
MenuItem* Game::AddAuto() const { return BarItem("AddAuto"); }
MenuItem* Game::UntitledMenu0() const { return BarItem("UntitledMenu0"); }
MenuItem* Game::GameStop() const { return BarItem("GameStop"); }
MenuItem* Game::GameStart() const { return BarItem("GameStart"); }
MenuItem* Game::UntitledMenu1() const { return BarItem("UntitledMenu1"); }
MenuItem* Game::NextRound() const { return BarItem("NextRound"); }
MenuItem* Game::EditMenu() const { return BarItem("EditMenu"); }
MenuItem* Game::EditClear() const { return BarItem("EditClear"); }
MenuItem* Game::EditPaste() const { return BarItem("EditPaste"); }
MenuItem* Game::EditCopy() const { return BarItem("EditCopy"); }
MenuItem* Game::EditCut() const { return BarItem("EditCut"); }
MenuItem* Game::FileMenu() const { return BarItem("FileMenu"); }
MenuItem* Game::FileQuit() const { return BarItem("FileQuit"); }
MenuItem* Game::FileAboutZNK() const { return BarItem("FileAboutZNK"); }
MenuItem* Game::UntitledSeparator() const { return BarItem("UntitledSeparator"); }
MenuItem* Game::FilePartnerFoot() const { return BarItem("FilePartnerFoot"); }
// A negative index returns nullptr without a lookup.
MenuItem* Game::FootPref(int index) const { return index < 0 ? nullptr : BarItem("FootPref", index); }
MenuItem* Game::FileSound() const { return BarItem("FileSound"); }
MenuItem* Game::SoundPref(int index) const { return index < 0 ? nullptr : BarItem("SoundPref", index); }
MenuItem* Game::FileSize() const { return BarItem("FileSize"); }
MenuItem* Game::SizePref(int index) const { return index < 0 ? nullptr : BarItem("SizePref", index); }
MenuItem* Game::UntitledMenu2() const { return BarItem("UntitledMenu2"); }
MenuItem* Game::FileConnect() const { return BarItem("FileConnect"); }

void Game::AddMenuHandlers()
{
    MenuItem* bar = MenuBar();
    bar->AddHandler(QStringLiteral("GameStart"), [this](MenuItem*) { return GameStart_Action(); });
    bar->AddHandler(QStringLiteral("GameStop"), [this](MenuItem*) { return GameStop_Action(); });
    bar->AddHandler(QStringLiteral("FileConnect"), [this](MenuItem*) { return FileConnect_Action(); });
    bar->AddHandler(QStringLiteral("NextRound"), [this](MenuItem*) { return NextRound_Action(); });
    bar->AddHandler(QStringLiteral("FileAboutZNK"), [this](MenuItem*) { return FileAboutZNK_Action(); });
    bar->AddHandler(QStringLiteral("AddAuto"), [this](MenuItem*) { return AddAuto_Action(); });
    // Array items pass the chosen member's index to their action.
    bar->AddHandler(QStringLiteral("SizePref"), [this](MenuItem* m) { return SizePref_Action(m->Index()); });
    bar->AddHandler(QStringLiteral("SoundPref"), [this](MenuItem* m) { return SoundPref_Action(m->Index()); });
    bar->AddHandler(QStringLiteral("FootPref"), [this](MenuItem* m) { return FootPref_Action(m->Index()); });
}

// --- Window events

void Game::Event_EnableMenuItems()
{
    using namespace znkGlobals;
    // Table sizes 0 and 1 need a main screen at least 700 pixels tall, and size 2 needs 768. A
    // 720-pixel screen, for example, enables Small and Medium but not Large.
    if (Platform::Get().MainScreenHeight() >= 700) {
        SizePref(0)->Enable();
        SizePref(1)->Enable();
        if (Platform::Get().MainScreenHeight() >= 768)
            SizePref(2)->Enable();
    }
    // The game items below are enabled only on the host.
    if (!isHost)
        return;
    if (GameOn) {
        // Next Round is enabled while the round index is below 4 and no round is running.
        if (RoundIdx < 4 && !RoundOn)
            NextRound()->Enable();
        GameStop()->Enable();
    } else {
        GameStart()->Enable();
        // A robot can be added only while a seat is free.
        if (PlayerCount() < MaxUsers)
            AddAuto()->Enable();
    }
}
