#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <climits>
#include <cstdlib>

#include "LobbyHarness.h"
#include "assets/Assets.h"
#include "lobby/LobbyText.h"
#include "shell/PlayerName.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// The lists as the lobby's lines leave them, fed straight to the interpreter.
class ListsTest : public LobbyTest
{
protected:
    void Line(const QString& command, const QString& data) { login->PlixSock_CmdReceived(command, u'|' + data); }
    ListBox* Hosts() const { return login->OnlineHosts(); }
    QString HostCell(const char* host, int column) const
    {
        return Hosts()->Cell(login->GetHostIdx(QLatin1String(host)), column);
    }
    void TearDown() override
    {
        Hosts()->DeleteAllRows();
        login->OnlinePlayers()->DeleteAllRows();
        LobbyTest::TearDown();
    }
};

// Names are listed by their key, whatever their capitals.
bool NameOrder(const QString& a, const QString& b)
{
    return PlayerName::Key(a) != PlayerName::Key(b) ? PlayerName::Key(a) < PlayerName::Key(b) : a < b;
}

TEST_F(ListsTest, PlayersAreListedOnceAndSorted)
{
    const struct
    {
        const char* data;
        bool added;
    } cases[] = {
        {"Zed", true}, {"amy", true}, {"Bob", true}, {"Bob", false}, {"BOB", false}, {"", false},
        {"ABCDEFGHIJKLMNOPQRSTUVW", true},    // 23 characters
        {"ABCDEFGHIJKLMNOPQRSTUVWX", false},  // 24
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const int before = login->OnlinePlayers()->ListCount();
        Line(QStringLiteral("LineMe"), QLatin1String(c.data));
        EXPECT_EQ(login->OnlinePlayers()->ListCount(), before + (c.added ? 1 : 0));
    }
    QStringList names;
    for (int row = 0; row < login->OnlinePlayers()->ListCount(); ++row)
        names << login->OnlinePlayers()->Cell(row, 1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), NameOrder);
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names, (QStringList{"ABCDEFGHIJKLMNOPQRSTUVW", "amy", "Bob", "Zed"}));

    Line(QStringLiteral("NoLine"), QStringLiteral("Bob"));
    EXPECT_EQ(login->GetOnlineIdx(QStringLiteral("Bob")), -1);
    Line(QStringLiteral("pCount"), QStringLiteral("0"));
    EXPECT_EQ(login->OnlinePlayers()->Heading(0), QStringLiteral(" "));
    Line(QStringLiteral("pCount"), QStringLiteral("12"));
    EXPECT_EQ(login->OnlinePlayers()->Heading(0), QStringLiteral("12"));
}

// A crowded lobby lists its players in one burst: each row goes into its place, the list is
// never sorted whole again for a new row, and later lines find and change the right rows.
TEST_F(ListsTest, ABurstOfPlayersAndHostsStaysInOrder)
{
    ListBox* players = login->OnlinePlayers();
    QSignalSpy resorted(players->model(), &QAbstractItemModel::layoutChanged);
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names << QStringLiteral("%1%2").arg(QChar(i % 3 == 0 ? u'p' : u'P')).arg((i * 7919) % 1000);
    for (const QString& n : names)
        Line(QStringLiteral("LineMe"), n);
    Line(QStringLiteral("LineMe"), names[5]);   // listed already
    for (int i = 0; i < 400; i += 9)
        Line(QStringLiteral("NoLine"), names[i]);
    Line(QStringLiteral("ChatMe"), names[7]);
    Line(QStringLiteral("ChatNo"), names[8]);
    for (int i = 0; i < 60; ++i)
        Line(QStringLiteral("LineMe"), QStringLiteral("late%1").arg(59 - i));
    EXPECT_EQ(resorted.count(), 0) << "the list was sorted whole again";

    QStringList expected;
    for (int i = 0; i < 400; ++i)
        if (i % 9 != 0)
            expected << names[i];
    for (int i = 0; i < 60; ++i)
        expected << QStringLiteral("late%1").arg(i);
    std::sort(expected.begin(), expected.end(), NameOrder);
    QStringList listed;
    for (int row = 0; row < players->ListCount(); ++row)
        listed << players->Cell(row, 1);
    EXPECT_EQ(listed, expected);
    for (const QString& n : expected)
        EXPECT_EQ(players->Cell(login->GetOnlineIdx(n), 1), n);
    EXPECT_EQ(login->GetOnlineIdx(names[9]), -1);
    // The chat pictures went with their players' rows as others were put in between.
    for (int row = 0; row < players->ListCount(); ++row)
        EXPECT_EQ(players->HasRowPicture(row), listed[row] == names[7] || listed[row] == names[8]) << qPrintable(listed[row]);

    // Hosts: new entries in their places, updates and withdrawals of the right ones.
    QSignalSpy hostsResorted(Hosts()->model(), &QAbstractItemModel::layoutChanged);
    const char* hosts[] = {"Mo", "#Lu", "*Al", "#*Zu", "Bo", "Ce"};
    for (const char* h : hosts)
        Line(QStringLiteral("HostMe"), QLatin1String(h) + QStringLiteral("|10.0.0.5:6900|1|0|0|0|0|0|0|4"));
    Line(QStringLiteral("HostMe"), QStringLiteral("Bo|10.0.0.7:6901|3|2|0|0|0|0|0|4"));
    Line(QStringLiteral("Status"), QStringLiteral("#Lu|2|1"));
    Line(QStringLiteral("NoHost"), QStringLiteral("Mo"));
    EXPECT_EQ(hostsResorted.count(), 0);
    QStringList shown;
    for (int row = 0; row < Hosts()->ListCount(); ++row)
        shown << Hosts()->Cell(row, 0);
    EXPECT_EQ(shown, (QStringList{"*Al", "*Zu", "Bo", "Ce", "Lu"}));
    EXPECT_EQ(HostCell("Bo", 1), QStringLiteral("3 of 4"));
    EXPECT_EQ(HostCell("Bo", 3), QStringLiteral("10.0.0.7:6901"));
    EXPECT_EQ(HostCell("#Lu", 1), QStringLiteral("2 of 4"));
    EXPECT_EQ(login->GetHostIdx(QStringLiteral("#*Zu")), login->GetHostIdx(QStringLiteral("*Zu")));
    EXPECT_EQ(login->ListedName(login->GetHostIdx(QStringLiteral("*Zu"))), QStringLiteral("#*Zu"));
    EXPECT_EQ(login->GetHostIdx(QStringLiteral("Mo")), -1);
}

TEST_F(ListsTest, AHostEntryAndItsUpdates)
{
    Line(QStringLiteral("HostMe"), QStringLiteral("#*Hal|10.0.0.5:*6900|2|0|1|0|0|1|1|4"));
    const int row = login->GetHostIdx(QStringLiteral("#*Hal"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(login->GetHostIdx(QStringLiteral("*Hal")), row);
    EXPECT_EQ(Hosts()->Cell(row, 0), QStringLiteral("*Hal"));
    EXPECT_TRUE(Hosts()->HasRowPicture(row));
    EXPECT_EQ(login->ListedName(row), QStringLiteral("#*Hal"));
    EXPECT_EQ(Hosts()->Cell(row, 1), QStringLiteral("2 of 4"));
    EXPECT_EQ(Hosts()->Cell(row, 2), QStringLiteral("New"));
    EXPECT_EQ(Hosts()->Cell(row, 3), QStringLiteral("10.0.0.5:*6900"));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Hosts()->Cell(row, 4 + k), QString::number(QList<int>{1, 0, 0, 1, 1}[k]));

    // A second announcement rewrites the cells only.
    Line(QStringLiteral("HostMe"), QStringLiteral("#*Hal|10.0.0.5:*6900|3|2|0|1|1|2|x|4"));
    EXPECT_EQ(Hosts()->ListCount(), 1);
    EXPECT_EQ(HostCell("*Hal", 0), QStringLiteral("*Hal"));
    EXPECT_EQ(HostCell("*Hal", 1), QStringLiteral("3 of 4"));
    EXPECT_EQ(HostCell("*Hal", 2), QStringLiteral("2"));
    EXPECT_EQ(HostCell("*Hal", 8), QStringLiteral("0"));

    const struct
    {
        const char* command;
        const char* data;
        int column;
        const char* after;
    } cases[] = {
        {"Status", "#*Hal|4|3", 1, "4 of 4"},
        {"Status", "#*Hal|1|0", 2, "New"},
        {"Status", "#*Hal|1", 1, "1 of 4"},              // two fields: ignored
        {"Status", "#*Hal|1|2|x", 1, "1 of 4"},          // four fields: ignored
        {"Status", "Nobody|3|3", 1, "1 of 4"},
        {"RdBkWi", "#*Hal|2|3|1", 9, "2"},
        {"RdBkWi", "#*Hal|2|3|1", 11, "1"},
        {"RdBkWi", "#*Hal|1|x|5", 10, "x"},               // stored as received
        {"RdBkWi", "#*Hal|1|x|5", 11, "1"},               // wild outside 0..2 keeps the cell
        {"RdBkWi", "#*Hal|1|0|-1", 11, "1"},
        {"RdBkWi", "#*Hal|1|0", 9, "1"},                  // three fields: ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.data);
        Line(QLatin1String(c.command), QLatin1String(c.data));
        EXPECT_EQ(HostCell("*Hal", c.column), QLatin1String(c.after));
    }

    Line(QStringLiteral("NoHost"), QStringLiteral("#*Hal"));
    EXPECT_EQ(Hosts()->ListCount(), 0);
}

TEST_F(ListsTest, MalformedHostLinesAddNothing)
{
    for (const char* data : {
             "Hal|1.2.3.4:6900|1|0|0|0|0|0|0",                 // 9 fields
             "Hal|1.2.3.4:6900|1|0|0|0|0|0|0|4|x",             // 11 fields
             "HalHalHalHalHalHalHalHalHalHal|123.123.123.123:65535|1|0|0|0|0|0|0|4",   // 66 characters
             "", "|||||||||",
         }) {
        SCOPED_TRACE(data);
        Line(QStringLiteral("HostMe"), QLatin1String(data));
        EXPECT_EQ(Hosts()->ListCount(), data[0] == '|' ? 1 : 0);
        Hosts()->DeleteAllRows();
    }
}

TEST_F(ListsTest, TheOwnEntryIsAnnouncedOnceAndSelected)
{
    isHost = true;
    login->HostName()->setText(QStringLiteral("Ann"));
    const struct
    {
        const char* address;
        const char* line;
    } cases[] = {
        {"1.2.3.4:*7000", "*Online Host Started on [Server]"},
        {"1.2.3.4:7000", "*Online Host Started on [1.2.3.4:7000]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ScrollField* chat = game->Chat();
        chat->Add(QStringLiteral("marker"));
        Line(QStringLiteral("HostMe"), QStringLiteral("#Ann|") + QLatin1String(c.address) + QStringLiteral("|1|0|0|0|0|0|0|4"));
        const int last = chat->LineCount() - 1;
        ASSERT_GE(last, 1);
        EXPECT_TRUE(chat->LineText(last).endsWith(QLatin1String(c.line))) << chat->LineText(last).toStdString();
        EXPECT_TRUE(chat->LineText(last - 1).endsWith(QLatin1String("marker")));
        EXPECT_EQ(Hosts()->ListIndex(), login->GetHostIdx(QStringLiteral("Ann")));
        // Not again for the same entry.
        Line(QStringLiteral("HostMe"), QStringLiteral("#Ann|") + QLatin1String(c.address) + QStringLiteral("|1|1|0|0|0|0|0|4"));
        EXPECT_TRUE(chat->LineText(chat->LineCount() - 2).endsWith(QLatin1String("marker")));
        Hosts()->DeleteAllRows();
    }
}

TEST_F(ListsTest, SelectingAHostFillsTheDetailsAndTheJoinAddress)
{
    Line(QStringLiteral("HostMe"), QStringLiteral("#Hal|10.0.0.5:*6900|2|2|1|0|0|1|1|4"));
    Line(QStringLiteral("RdBkWi"), QStringLiteral("#Hal|1|2|1"));
    Line(QStringLiteral("HostMe"), QStringLiteral("Dot|10.0.0.6:6950|1|0|2|1|1|6|7|3"));

    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    EXPECT_EQ(login->JoinIP()->text(), QStringLiteral("10.0.0.5:0"));
    EXPECT_EQ(login->JoinIP()->echoMode(), QLineEdit::Password);
    const QStringList details{"Players +1", "50/90/120/150", "300/500", "0/100", "Draw 3", "2/3"};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(login->HostOptions()->Cell(r, 2), details[r]) << r;

    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Dot")));
    EXPECT_EQ(login->JoinIP()->text(), QStringLiteral("10.0.0.6:6950"));
    EXPECT_EQ(login->HostOptions()->Cell(0, 2), QStringLiteral("Players x2"));
    EXPECT_EQ(login->HostOptions()->Cell(3, 2), QStringLiteral("5/500"));
    EXPECT_EQ(login->HostOptions()->Cell(4, 2), QStringLiteral("Draw All"));

    // "Playrs" fills the players of the selected host only.
    Line(QStringLiteral("Playrs"), QStringLiteral("#Hal|Bob|Cy"));
    EXPECT_EQ(login->HostOptions()->Cell(0, 0), QString());
    Line(QStringLiteral("Playrs"), QStringLiteral("Dot|Eve"));
    EXPECT_EQ(login->HostOptions()->Cell(0, 0), QStringLiteral("Eve"));
    EXPECT_EQ(login->HostOptions()->Cell(1, 0), QString());

    // On the Host tab the join address is left alone.
    login->ConnectPanel()->SetValue(1);
    login->JoinIP()->setText(QStringLiteral("keep"));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    EXPECT_EQ(login->JoinIP()->text(), QStringLiteral("keep"));
    EXPECT_EQ(login->HostOptions()->Cell(0, 2), QStringLiteral("Players +1"));
    login->ConnectPanel()->SetValue(0);

    // An option index outside its submenu leaves the cell empty.
    Line(QStringLiteral("HostMe"), QStringLiteral("Dot|10.0.0.6:6950|1|0|9|1|1|6|7|3"));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Dot")));
    EXPECT_EQ(login->HostOptions()->Cell(0, 2), QString());

    Hosts()->SetListIndex(-1);
    EXPECT_EQ(login->JoinIP()->text(), QString());
    EXPECT_EQ(login->JoinIP()->echoMode(), QLineEdit::Normal);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(login->HostOptions()->Cell(r, 2), QString());
}

// Which colours a details cell is drawn in.
QSet<QRgb> Colours(Login* login, int row)
{
    QImage img(300, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    QFont font = login->HostOptions()->font();
    font.setStyleStrategy(QFont::NoAntialias);
    g.setFont(font);
    const bool drawn = login->HostOptions_CellTextPaint(g, row, 2, 2, 15);
    g.end();
    QSet<QRgb> colours;
    if (!drawn)
        return colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            colours.insert(img.pixel(x, y) & 0xFFFFFF);
    return colours;
}

TEST_F(ListsTest, TheDetailsAreColouredByKind)
{
    Line(QStringLiteral("HostMe"), QStringLiteral("Hal|10.0.0.5:6900|2|2|0|0|0|0|0|4"));
    Line(QStringLiteral("RdBkWi"), QStringLiteral("Hal|0|0|1"));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    const QRgb red = 0xFF0000, green = 0x00AA00, blue = 0x0000FF;

    const QSet<QRgb> books = Colours(login, 2);
    EXPECT_TRUE(books.contains(red));
    EXPECT_TRUE(books.contains(green));
    const QSet<QRgb> rounds = Colours(login, 1);
    EXPECT_TRUE(rounds.contains(blue));
    // "Play" has no "/": drawn as usual.
    EXPECT_TRUE(Colours(login, 3).isEmpty());

    // A round the rule does not list is drawn plainly, never out of range.
    for (const char* round : {"4", "5", "99", "-3"}) {
        SCOPED_TRACE(round);
        Line(QStringLiteral("Status"), QStringLiteral("Hal|2|") + QLatin1String(round));
        const QSet<QRgb> c = Colours(login, 1);
        EXPECT_EQ(c.contains(blue), QByteArray(round) == "4");
    }
    login->HostOptions()->grab();
}

// A details cell in column 2 as the window was last painted: where its text, its blue run and
// its green run start, in pixels from the cell's left; -1 for none.
struct Shown
{
    int text = -1;
    int blue = -1;
    int green = -1;
};
Shown CellShown(Login* login, int row)
{
    ListBox* options = login->HostOptions();
    const QRect cell = options->visualRect(options->model()->index(row, 2));
    const QRect inWindow(options->viewport()->mapTo(login->window(), cell.topLeft()), cell.size());
    const QImage shown = login->screen()->grabWindow(login->window()->winId()).toImage();
    Shown s;
    if (!shown.rect().contains(inWindow))   // not painted yet
        return s;
    auto first = [](int& at, int x) {
        if (at < 0 || x < at)
            at = x;
    };
    for (int y = inWindow.top(); y <= inWindow.bottom(); ++y)
        for (int x = inWindow.left(); x <= inWindow.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            const int from = x - inWindow.left();
            const bool blue = c.blue() > 160 && c.red() < 100 && c.green() < 100;
            const bool green = c.green() > 130 && c.red() < 100 && c.blue() < 100;
            if (blue)
                first(s.blue, from);
            if (green)
                first(s.green, from);
            if (blue || green || c.lightness() < 100)
                first(s.text, from);
        }
    return s;
}

// The minimum the painted Rounds cell shows in blue ("" for none): the "/"-separated part of
// the text whose place the blue run starts at.
QString HighlightedMinimum(Login* login)
{
    const Shown s = CellShown(login, 1);
    if (s.text < 0 || s.blue < 0)
        return {};
    const QStringList parts = login->HostOptions()->Cell(1, 2).split(u'/');
    const QFontMetrics fm(login->HostOptions()->font());
    QString best;
    int bestOff = INT_MAX;
    QString before;
    for (const QString& part : parts) {
        const int off = std::abs(s.blue - s.text - fm.horizontalAdvance(before));
        if (off < bestOff) {
            bestOff = off;
            best = part;
        }
        before += part + u'/';
    }
    return best;
}

TEST_F(ListsTest, TheSelectedHostsStartHighlightsItsMinimumAtOnce)
{
    Line(QStringLiteral("HostMe"), QStringLiteral("Hal|10.0.0.5:6900|2|0|0|0|0|0|0|4"));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    ASSERT_TRUE(login->HostOptions()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login->window()));
    // Painted now, so nothing that was pending paints the new round later.
    login->HostOptions()->viewport()->repaint();
    // "New": the minimums are shown, none highlighted.
    ASSERT_GE(CellShown(login, 1).text, 0);
    EXPECT_LT(CellShown(login, 1).blue, 0);

    // The host starts: the details are not selected again, yet the first minimum turns blue.
    Line(QStringLiteral("Status"), QStringLiteral("Hal|2|1"));
    EXPECT_EQ(HostCell("Hal", 2), QStringLiteral("1"));
    EXPECT_TRUE(WaitUntil([&] { return CellShown(login, 1).blue >= 0; }));
}

TEST_F(ListsTest, TheHighlightFollowsTheSelectedHostUnderTheSameRules)
{
    // Two games under the same rules: Hal plays round 1 with a wild book, Dot round 3 without.
    Line(QStringLiteral("HostMe"), QStringLiteral("Hal|10.0.0.5:6900|2|1|0|0|0|0|0|4"));
    Line(QStringLiteral("RdBkWi"), QStringLiteral("Hal|0|0|1"));
    Line(QStringLiteral("HostMe"), QStringLiteral("Dot|10.0.0.6:6900|2|3|0|0|0|0|0|4"));
    Line(QStringLiteral("RdBkWi"), QStringLiteral("Dot|0|0|0"));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    ASSERT_TRUE(login->HostOptions()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login->window()));
    ASSERT_EQ(login->HostOptions()->Cell(1, 2), QStringLiteral("50/90/120/150"));
    ASSERT_TRUE(WaitUntil([&] { return HighlightedMinimum(login) == QStringLiteral("50"); }));
    ASSERT_TRUE(WaitUntil([&] { return CellShown(login, 2).green >= 0; }));
    // Painted now, so only what each line below asks for paints the cells again.
    login->HostOptions()->viewport()->repaint();

    // The details' text stays as it was; what they highlight follows the selection.
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Dot")));
    ASSERT_EQ(login->HostOptions()->Cell(1, 2), QStringLiteral("50/90/120/150"));
    EXPECT_TRUE(WaitUntil([&] { return HighlightedMinimum(login) == QStringLiteral("120"); }))
        << HighlightedMinimum(login).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return CellShown(login, 2).green < 0; }));

    // The selected host's refreshed entry names another round.
    Line(QStringLiteral("HostMe"), QStringLiteral("Dot|10.0.0.6:6900|2|2|0|0|0|0|0|4"));
    EXPECT_EQ(HostCell("Dot", 2), QStringLiteral("2"));
    EXPECT_TRUE(WaitUntil([&] { return HighlightedMinimum(login) == QStringLiteral("90"); }))
        << HighlightedMinimum(login).toStdString();

    // And a new game again: nothing highlighted, the minimums still shown.
    Line(QStringLiteral("HostMe"), QStringLiteral("Dot|10.0.0.6:6900|1|0|0|0|0|0|0|4"));
    EXPECT_EQ(HostCell("Dot", 2), QStringLiteral("New"));
    EXPECT_TRUE(WaitUntil([&] { return CellShown(login, 1).text >= 0 && CellShown(login, 1).blue < 0; }))
        << HighlightedMinimum(login).toStdString();
}

TEST_F(ListsTest, SelectingAPlayerFindsTheirGame)
{
    ScriptedLobby script;
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));

    Line(QStringLiteral("HostMe"), QStringLiteral("*Hal|10.0.0.5:6900|1|0|0|0|0|0|0|4"));
    Line(QStringLiteral("LineMe"), QStringLiteral("Hal"));
    Line(QStringLiteral("LineMe"), QStringLiteral("Cy"));
    Line(QStringLiteral("LineMe"), QStringLiteral("Dee"));

    // A partnership host is found under "*" + name: no question to the lobby.
    login->OnlinePlayers()->SetListIndex(login->GetOnlineIdx(QStringLiteral("Hal")));
    EXPECT_EQ(Hosts()->ListIndex(), login->GetHostIdx(QStringLiteral("*Hal")));
    EXPECT_EQ(login->OnlinePlayers()->ListIndex(), -1);

    login->OnlinePlayers()->SetListIndex(login->GetOnlineIdx(QStringLiteral("Cy")));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("Hoster|Cy")); }));
    EXPECT_EQ(login->OnlinePlayers()->ListIndex(), login->GetOnlineIdx(QStringLiteral("Cy")));
    // An answer about someone else only removes the player selection.
    Hosts()->SetListIndex(-1);
    script.Send(QStringLiteral("Hoster|Dee|*Hal"));
    ASSERT_TRUE(WaitUntil([&] { return login->OnlinePlayers()->ListIndex() == -1; }));
    EXPECT_EQ(Hosts()->ListIndex(), -1);

    login->OnlinePlayers()->SetListIndex(login->GetOnlineIdx(QStringLiteral("Cy")));
    script.Send(QStringLiteral("Hoster|Cy|*Hal"));
    ASSERT_TRUE(WaitUntil([&] { return Hosts()->ListIndex() == login->GetHostIdx(QStringLiteral("*Hal")); }));
    EXPECT_EQ(login->OnlinePlayers()->ListIndex(), -1);
}

TEST_F(ListsTest, PlayersAreAskedForOnlyWhenMoreThanTheHostSits)
{
    ScriptedLobby script;
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));

    Line(QStringLiteral("HostMe"), QStringLiteral("Solo|10.0.0.5:6900|1|0|0|0|0|0|0|4"));
    Line(QStringLiteral("HostMe"), QStringLiteral("#Pair|10.0.0.6:6900|2|0|0|0|0|0|0|4"));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Solo")));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Pair")));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("Playrs|#Pair")); }));
    EXPECT_FALSE(script.lines.contains(QStringLiteral("Playrs|Solo")));

    // A status change of the selected host asks again and empties the players.
    script.Send(QStringLiteral("Playrs|#Pair|Bob"));
    ASSERT_TRUE(WaitUntil([&] { return login->HostOptions()->Cell(0, 0) == QLatin1String("Bob"); }));
    script.lines.clear();
    Line(QStringLiteral("Status"), QStringLiteral("#Pair|3|1"));
    EXPECT_EQ(login->HostOptions()->Cell(0, 0), QString());
    EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("Playrs|#Pair")); }));
}

TEST(LobbyTextTest, GreyOfEqualBrightness)
{
    const struct
    {
        int r, g, b, grey;
    } cases[] = {{255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 149}, {0, 0, 255, 29}, {0, 0, 0, 0}, {10, 20, 30, 18}};
    for (const auto& c : cases)
        EXPECT_EQ(LobbyText::Gray(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;
}

TEST(LobbyTextTest, FieldsCarryOnlyWhatTheWireCan)
{
    EXPECT_EQ(LobbyText::Field(QStringLiteral("A|b\rc\td\u00e9\u20ac"), 23), QStringLiteral("Abcd\u00e9"));
    EXPECT_EQ(LobbyText::Field(QString(40, u'x'), 23).size(), 23);
    EXPECT_EQ(LobbyText::Chat(QStringLiteral("a|b\u007f\u2603")), QStringLiteral("a|b"));
    EXPECT_EQ(LobbyText::JoinAddress(QStringLiteral("1.2.3.4:*77")), QStringLiteral("1.2.3.4:0"));
    EXPECT_EQ(LobbyText::JoinAddress(QStringLiteral("1.2.3.4:77")), QStringLiteral("1.2.3.4:77"));
    EXPECT_EQ(LobbyText::JoinAddress(QStringLiteral("nocolon")), QStringLiteral("nocolon"));
}

TEST_F(ListsTest, TheGreySmileyKeepsWhiteAndShape)
{
    const QImage grey = login->SmileyGray()->toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage colour = Assets::Smiley()->toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(grey.size(), colour.size());
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = colour.pixel(x, y);
            const QRgb q = grey.pixel(x, y);
            ASSERT_EQ(qAlpha(q), qAlpha(p));
            ASSERT_EQ(qRed(q), qGreen(q));
            ASSERT_EQ(qGreen(q), qBlue(q));
            if (qAlpha(p) == 255) {
                ASSERT_EQ(qRed(q), LobbyText::Gray(qRed(p), qGreen(p), qBlue(p)));
            }
        }
    }
}

TEST_F(ListsTest, ClickingIntoTheAddressDropsTheChosenHost)
{
    Line(QStringLiteral("HostMe"), QStringLiteral("Hal|10.0.0.5:*6900|2|2|1|0|0|1|1|4"));
    Hosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    ASSERT_EQ(login->JoinIP()->echoMode(), QLineEdit::Password);

    login->JoinIP_GotFocus();
    EXPECT_EQ(Hosts()->ListIndex(), -1);
    EXPECT_EQ(login->JoinIP()->text(), QString());
    EXPECT_EQ(login->JoinIP()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(login->HostOptions()->Cell(0, 2), QString());
}

} // namespace
