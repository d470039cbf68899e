// Drives the host's server over loopback with several connections at once from different
// addresses, their bytes and lines made from the input: handshakes, chat, moves, and connections
// that never identify, so the room for those still identifying fills and gives way. After each
// step the room must keep its bounds, and at the end an honest player from another address must
// still be answered.
//
// The table behind the server is a stand-in built of the real seat widgets, whose judgement of a
// move is fixed (the rules themselves sit in the layers above the server). The input is a list of
// steps; the first byte of a step picks the connection (its low three bits) and what it does (the
// rest), and the bytes after it fill that in. The very first byte sets the table: a round in play
// with seat 1 kept for a player who left, or none.

#include <QApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "FuzzInput.h"
#include "LoopbackClient.h"
#include "protocol/GameLine.h"
#include "protocol/ServerTable.h"
#include "protocol/cServer.h"
#include "shell/StaticText.h"
#include "shell/TableHooks.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/CanvasControl.h"
#include "widgets/FootCanvas.h"
#include "widgets/LineControl.h"
#include "widgets/PlayerText.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "host_fuzz: %s\n", what);
        __builtin_trap();
    }
}

// The table window as the host's connections and seat helpers see it: real seat widgets, shown
// nowhere, and a fixed judgement: a meld is never held, a pick-up never allowed, a discard
// takes the seat's first card.
class StandInTable : public ServerTable, public TableHooks
{
public:
    StandInTable()
    {
        for (int s = 0; s < 4; ++s) {
            m_feet[size_t(s)] = new FootCanvas(&m_window);
            m_names[size_t(s)] = new PlayerText(&m_window);
            m_notes[size_t(s)] = new StaticText(&m_window);
            m_scores[size_t(s)] = new StaticText(&m_window);
            m_strikes[size_t(s)] = s > 0 ? new LineControl(&m_window) : nullptr;
        }
        for (int b = 0; b < int(m_books.size()); ++b)
            m_books[size_t(b)] = new BookCanvas(b, &m_window);
        m_discard = new CanvasControl(&m_window);
    }

    FootCanvas* Foot(int seat) const override { return m_feet.at(size_t(seat)); }
    PlayerText* PlayerName(int seat) const override { return m_names.at(size_t(seat)); }
    StaticText* HostMsg(int seat) const override { return m_notes.at(size_t(seat)); }
    StaticText* ScoreMsg(int seat) const override { return m_scores.at(size_t(seat)); }
    LineControl* Strike(int seat) const override { return m_strikes.at(size_t(seat)); }
    BookCanvas* Books(int book) const override { return m_books.at(size_t(book)); }
    CanvasControl* Discard() const override { return m_discard; }

    QString HandCount(int seat) const override { return QString::number(Foot(seat)->Cards.size()) + QStringLiteral(" Cards"); }
    void SendHandCount(int seat) override
    {
        if (znkGlobals::HostSocket)
            znkGlobals::HostSocket->Send(GameLine::Host(PlayerName(seat)->text(), HandCount(seat)));
    }
    void ChangeTurn() override
    {
        using namespace znkGlobals;
        for (int n = 1; n <= 4; ++n) {
            const int seat = (TurnIdx + n) % 4;
            if (!PlayerList[size_t(seat)].isEmpty()) {
                TurnIdx = seat;
                WhoTurn = PlayerList[size_t(seat)];
                Foot(seat)->NoDraw = true;
                return;
            }
        }
    }
    void DealFoot() override {}
    void NoUndo(int) override {}
    bool HasRedBlack(const QString&) const override { return false; }
    void SendScores(const QString&) override {}
    int32_t RoundMinimum() const override { return 0; }
    MeldResult ApplyMeld(const QString&) override { return {{}, true}; }
    MeldResult ApplyMeld(const GameLine::BookData&) override { return {{}, true}; }
    bool RemoveBook(const GameLine::NoBookData&) override { return false; }
    bool JudgePickUp(int, const QString&, const QString&) const override { return false; }
    MoveVerdict::Meld JudgeMeld(int, int, const QVector<int32_t>&) const override { return MoveVerdict::Meld::NotHeld; }
    MoveVerdict::Discard JudgeDiscard(int seat, const QString&) const override
    {
        if (Foot(seat)->Cards.isEmpty())
            return {MoveVerdict::Verdict::Invalid, -1};
        return {MoveVerdict::Verdict::Discard, 0};
    }
    int PickUpExtra(int) const override { return 0; }
    PlixSocket* LobbyLink() const override { return nullptr; }

    void ChatAdd(const QString&) override {}
    void ShowNoDiscard() override {}
    QString SeatName(int seat) const override { return PlayerName(seat)->text(); }
    void SetSeatName(int seat, const QString& text) override { PlayerName(seat)->setText(text); }
    bool SeatGreyed(int seat) const override { return PlayerName(seat)->Disabled(); }
    void SetSeatNote(int seat, const QString& text) override { HostMsg(seat)->setText(text); }
    void ShowStrike(int seat, bool shown) override
    {
        if (LineControl* line = Strike(seat))
            line->setVisible(shown);
    }
    void ClearSeat(int seat) override
    {
        HostMsg(seat)->setText(QString());
        ScoreMsg(seat)->setText(QString());
        ShowStrike(seat, true);
    }
    void ForgetFootOwner(int seat) override { Foot(seat)->uName.clear(); }
    void UndoBooks(int) override {}
    void ShowScore(int seat, const QString& text) override { ScoreMsg(seat)->setText(text); }
    void SendStatus() override {}

private:
    QWidget m_window;
    std::array<FootCanvas*, 4> m_feet{};
    std::array<PlayerText*, 4> m_names{};
    std::array<StaticText*, 4> m_notes{};
    std::array<StaticText*, 4> m_scores{};
    std::array<LineControl*, 4> m_strikes{};
    std::array<BookCanvas*, 48> m_books{};
    CanvasControl* m_discard = nullptr;
};

// Names that collide with each other and the host's, a robot's that only this machine may use,
// names the host refuses, one that an older copy cannot be sent.
constexpr std::array<const char*, 10> kNames{
    "Ann", "ann", "Bob", "Cy", "Hosty", "AutoPlayer1", "", "Dee Dee", "\xc0lf", "Abcdefghijklmnopqrstuvwxyz"};
constexpr std::array<const char*, 24> kHeads{
    "|Turn|", "|NoMo|", "|Chat|", "|Pref|", "|RBWP|", "|Scor|", "|Wnrs|", "|Host|",
    "|Game|", "|Deal|", "|NoFo|", "|SoFo|", "|Foot|", "|OhFo|", "|Book|", "|NoBo|",
    "|Undo|", "|DisC|", "|AddP|", "|RemP|", "|Usr2|", "|Usr3|", "|Prxy|", "|Draw|"};
constexpr std::array<const char*, 4> kVersions{"27", "0", "2", "99"};
constexpr std::array<const char*, 3> kLetters{"", "A", "B"};

// Idle connections at most in one input: more than the room takes from the eight addresses
// together, far from the descriptors a process has.
constexpr size_t kCrowdMax = 40;
// The room's places in a run: fewer than the eight addresses hold together (3 each), so a crowd
// fills it and places give way.
constexpr int kPlaces = 8;
// A place's grace in a run: short, so that places give way within an input.
constexpr int kGrace = 50;

QString Field(FuzzInput& in)
{
    switch (in.Byte() % 3) {
    case 0:
        return in.OneOf(kNames);
    case 1:
        return QString::number(int8_t(in.Byte()));
    default:
        return in.Text(16);
    }
}

// The room for connections still identifying keeps its bounds.
void CheckRoom(const cServer& server, const std::vector<QString>& addresses)
{
    Check(server.Places() == kPlaces, "the room is not the size it was given");
    Check(server.WaitingCount() <= server.Places(), "more connections identifying than the room holds");
    Check(server.RoomConsistent(), "the room's count of a block disagrees with its places");
    for (const QString& a : addresses)
        Check(server.WaitingFrom(a) <= cServer::MaxWaitingPerAddress, "one address holds more of the room than its share");
    Check(server.cSocks.size() <= 3, "more players joined than the table seats");
}

QString FreeName()
{
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("Honest%1").arg(n);
        if (znkGlobals::SeatOf(name) < 0)
            return name;
    }
}

// A table with the host seated and room for three; with `kept`, a round in play with seat 1 kept
// for Ann, who left from 127.0.2.1 holding a few cards and is on turn.
void NewTable(StandInTable& table, cServer& server, bool kept)
{
    using namespace znkGlobals;
    znkGlobals::NewTable();
    isHost = true;
    MaxPlayers = 3;
    MaxUsers = 4;
    PlayerList = {QStringLiteral("Hosty"), QString(), QString(), QString()};
    for (int s = 0; s < 4; ++s) {
        table.PlayerName(s)->setText(PlayerList[size_t(s)]);
        table.Foot(s)->Reset();
        table.Foot(s)->uName.clear();
        table.ShowStrike(s, false);
    }
    for (int k = 0; k < 2 * 54; ++k)
        RndDeck.append(1 + k % 54);
    if (!kept)
        return;
    GameOn = true;
    RoundOn = true;
    PlayerList[1] = QStringLiteral("Ann");
    table.PlayerName(1)->setText(PlayerList[1]);
    table.ShowStrike(1, true);
    server.HeldFor[1] = QStringLiteral("127.0.2.1");
    for (int32_t card : {5, 9, 14, 33})
        table.Foot(1)->Add(card);
    Discards = {7, 8};
    TurnIdx = 1;
    WhoTurn = PlayerList[1];
}

void Run(FuzzInput& in, StandInTable& table)
{
    cServer server;
    znkGlobals::HostSocket = &server;
    NewTable(table, server, in.Byte() & 1);
    server.WaitingPlaces = kPlaces;
    server.PlaceGrace = kGrace;
    server.Start(0);
    Check(server.IsListening(), "the host does not listen");
    const quint16 port = quint16(server.Port());

    // Eight connections from four other machines and this one; more that stay idle come from
    // eight addresses in all, so the room fills from more addresses than it gives places each.
    static const std::array<const char*, 8> sources{"127.0.2.1", "127.0.2.1", "127.0.2.1", "127.0.2.2",
                                                    "127.0.2.2", "127.0.2.3", "127.0.2.4", "127.0.0.1"};
    std::vector<QString> addresses;
    for (int a = 1; a <= 8; ++a)
        addresses.push_back(QStringLiteral("127.0.2.%1").arg(a));
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (const char* s : sources)
        clients.push_back(std::make_unique<LoopbackClient>(QString::fromLatin1(s)));
    std::vector<std::unique_ptr<LoopbackClient>> crowd;

    int repeats = kRepeatMax;
    while (in.More()) {
        const uint8_t step = in.Byte();
        LoopbackClient& c = *clients[step & 7];
        if (!c.IsOpen() && !c.Open(port))
            continue;
        switch ((step >> 3) % 8) {
        case 0:   // the hello of a copy that identifies in full next, or of an older one
            c.Send(GameLine::Usr2(in.OneOf(kNames)));
            break;
        case 1: {   // the full identification, as a current copy or a robot sends it
            c.codec.HashType = in.OneOf(kLetters);
            const uint32_t stamp = in.Word() & 0x7fffffffu;
            std::optional<QString> password;
            if (in.Byte() & 1)
                password = in.Text(8);
            c.Send(GameLine::Usr3(in.OneOf(kNames), QString::number(stamp), in.OneOf(kVersions), password));
            c.codec.Seed(stamp);
            break;
        }
        case 2: {   // a game line with fields
            QString line = in.OneOf(kHeads);
            for (int n = in.Byte() % 8; n > 0; --n)
                line += u'|' + Field(in);
            c.Send(line);
            break;
        }
        case 3:   // chat
            c.Send(GameLine::Chat(in.Text(255)));
            break;
        case 4:   // any text, scrambled, or bytes as they come
            if (step & 0x80)
                c.Send(in.Text(255));
            else
                c.Write(in.Raw(255));
            break;
        case 5:   // gone; back as a new connection when next used
            c.Close();
            break;
        case 6: {   // connections that never identify, from one of eight addresses
            const QString source = addresses[in.Byte() % addresses.size()];
            for (int n = in.Byte() % 8; n > 0 && crowd.size() < kCrowdMax; --n) {
                crowd.push_back(std::make_unique<LoopbackClient>(source));
                crowd.back()->Open(port);
            }
            break;
        }
        default:   // reading switched, or the last line again, up to a few thousand times
            c.SwitchOrRepeat(step & 0x80, in, repeats);
            break;
        }
        Pump();
        CheckRoom(server, addresses);
    }

    // Whatever came before, an honest player from another machine is let in to identify: it is
    // answered, seated or told why not, and never closed unanswered for want of room.
    // A room full of places younger than the grace refuses it; once they are older, never.
    LoopbackClient honest(QStringLiteral("127.0.3.1"));
    for (int attempt = 0;; ++attempt) {
        Check(honest.Open(port), "the host takes no connection");
        Pump();
        honest.Send(GameLine::Usr2(FreeName()));
        const QDeadlineTimer deadline(20000);
        while (honest.lines.isEmpty() && !honest.closed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!honest.lines.isEmpty() || attempt == 1)
            break;
        honest.Close();
        const QDeadlineTimer grace(kGrace + 10);
        while (!grace.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(std::max<qint64>(1, grace.remainingTime())));
    }
    Check(!honest.lines.isEmpty(), "an honest player is not answered");
    CheckRoom(server, addresses);

    honest.Close();
    crowd.clear();
    clients.clear();
    server.Stop();
    Pump();
    znkGlobals::HostSocket = nullptr;
}

StandInTable* g_table = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // Widgets need an application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about what hostile peers make the sockets do would drown the fuzzer's own.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The fuzzer's options are not the application's.
    static int count = 1;
    static char* args[] = {(*argv)[0], nullptr};
    static QApplication app(count, args);
    static StandInTable table;
    g_table = &table;
    cServer::SetWindow(&table);
    znkGlobals::Table = &table;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    Run(in, *g_table);
    return 0;
}
