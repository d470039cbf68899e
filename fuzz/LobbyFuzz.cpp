// Drives a real stand-in lobby over loopback with several clients at once, their lines made from
// the input and scrambled as a client's link scrambles them, so the input reaches the lobby's
// commands rather than stopping at the codec. After each step what the lobby holds must stay
// within its bounds and its indexes must agree with its clients, and at the end it must still let
// an honest player log in.
//
// The input is a list of steps; the first byte of a step picks the client (its low three bits)
// and what it does (the rest), and the bytes after it fill that in.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "LobbyPeer.h"
#include "LobbyServer.h"
#include "protocol/LineCodec.h"
#include "protocol/UnsentBound.h"
#include "LoopbackClient.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "lobby_fuzz: %s\n", what);
        __builtin_trap();
    }
}

// Names that collide in every way the lobby compares them: letter case, listed marks, a team mark
// as a host's status writes it, too long, empty.
constexpr std::array<const char*, 12> kNames{
    "Ann", "ann", "Bob", "Cy", "Dee Dee", "#Ann", "*Bob", "#*Cy", "", "A) Bob",
    "Abcdefghijklmnopqrstuvwx", "\xc0lf"};
constexpr std::array<const char*, 13> kCommands{
    "ChatMe", "NoChat", "ChatNo", "Pageer", "HostMe", "RdBkWi", "Status",
    "NoHost", "Playrs", "Hoster", "GameOn", "Online", "Unknwn"};
constexpr std::array<const char*, 4> kSides{"Host", "Client", "host", "Nobody"};
constexpr std::array<const char*, 6> kKinds{"Connect", "Disconnect", "Connected", "cONNECT", "Deal", "Chat"};

QString Field(FuzzInput& in)
{
    switch (in.Byte() % 4) {
    case 0:
        return in.OneOf(kNames);
    case 1:
        return QString::number(int8_t(in.Byte()));
    case 2:
        return QStringLiteral("*") + QString::number(in.Byte() * 37);
    default:
        return in.Text(24);
    }
}

// Idle connections at most in one input: past the limit of two addresses, far from the file
// descriptors a process has.
constexpr size_t kCrowdMax = 24;

QList<LobbyPeer*> Peers(LobbyServer& lobby)
{
    return lobby.findChildren<LobbyPeer*>(Qt::FindDirectChildrenOnly);
}

// What the lobby holds stays within what its links may hold, and its indexes are true.
void CheckLobby(LobbyServer& lobby)
{
    const QList<LobbyPeer*> peers = Peers(lobby);
    for (const LobbyPeer* p : peers)
        Check(p->Held() <= LobbyPeer::MaxHeld, "a link holds more received than its bound");
    // Unsent: the bound and one send past it; held answers: a few dozen of the longest lines.
    const qint64 perLink = LobbyPeer::MaxHeld + 2 * UnsentBound::MaxUnsent
                           + LobbyPeer::MaxDeferred * (LineCodec::MaxText + 64);
    Check(lobby.Holding() <= qint64(peers.size()) * perLink, "the lobby holds more than its links may");
    Check(lobby.PlayersOnline() <= peers.size(), "more players online than links");
    // The indexes it finds clients by are those of its clients as they stand.
    const QString disagreement = lobby.IndexDisagreement();
    if (!disagreement.isEmpty())
        std::fprintf(stderr, "lobby_fuzz: %s\n", qPrintable(disagreement));
    Check(disagreement.isEmpty(), "the lobby's indexes disagree with its clients");
}

// A name nobody holds, for the honest player.
QString FreeName(LobbyServer& lobby)
{
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("Honest%1").arg(n);
        bool taken = false;
        for (const LobbyPeer* p : Peers(lobby))
            taken = taken || QString::compare(p->Name, name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

void Run(FuzzInput& in)
{
    LobbyServer lobby;
    Check(lobby.listen(QHostAddress::LocalHost, 0), "the lobby does not listen");
    const quint16 port = lobby.serverPort();

    // Eight clients on four addresses: two addresses shared, so the limits by address are met.
    static const std::array<const char*, 8> sources{"127.0.1.1", "127.0.1.1", "127.0.1.1", "127.0.1.2",
                                                    "127.0.1.2", "127.0.1.3", "127.0.1.4", "127.0.1.4"};
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (const char* s : sources)
        clients.push_back(std::make_unique<LoopbackClient>(QString::fromLatin1(s)));
    // Idle connections that only take places.
    std::vector<std::unique_ptr<LoopbackClient>> crowd;

    int repeats = kRepeatMax;
    while (in.More()) {
        const uint8_t step = in.Byte();
        LoopbackClient& c = *clients[step & 7];
        if (!c.IsOpen() && !c.Open(port, QStringLiteral("B")))
            continue;
        switch ((step >> 3) % 8) {
        case 0: {   // a login, the way the program logs in
            const uint32_t stamp = in.Word() & 0x7fffffffu;
            c.Send(QStringLiteral("Online|%1||%2||%3").arg(in.Byte() % 40).arg(in.OneOf(kNames)).arg(stamp));
            c.codec.Seed(stamp);
            break;
        }
        case 1: {   // a lobby command with fields
            QString line = in.OneOf(kCommands);
            for (int n = in.Byte() % 11; n > 0; --n)
                line += u'|' + Field(in);
            c.Send(line);
            break;
        }
        case 2: {   // a relayed game line
            QString line = QStringLiteral("GameOn|") + in.OneOf(kNames) + u'|' + in.OneOf(kSides) + u'|'
                           + in.OneOf(kKinds);
            if (in.Byte() & 1)
                line += u'|' + in.Text(200);
            c.Send(line);
            break;
        }
        case 3:   // any text, scrambled
            c.Send(in.Text(255));
            break;
        case 4:   // bytes as they come, outside the line format
            c.Write(in.Raw(255));
            break;
        case 5:   // gone, and back as a new connection
            c.Close();
            break;
        case 6:   // idle connections from the same address, enough to pass its limit
            for (int n = in.Byte() % 10; n > 0 && crowd.size() < kCrowdMax; --n) {
                crowd.push_back(std::make_unique<LoopbackClient>(QString::fromLatin1(sources[step & 7])));
                crowd.back()->Open(port, QStringLiteral("B"));
            }
            break;
        default:   // reading switched, or the last line again, up to a few thousand times
            c.SwitchOrRepeat(step & 0x80, in, repeats);
            break;
        }
        Pump();
        CheckLobby(lobby);
    }

    // Whatever came before, an honest player from elsewhere still gets in.
    LoopbackClient honest(QStringLiteral("127.0.0.1"));
    Check(honest.Open(port, QStringLiteral("B")), "the lobby takes no connection");
    const QString stamp = QStringLiteral("1215101010");
    honest.Send(QStringLiteral("Online|27||") + FreeName(lobby) + QStringLiteral("||") + stamp);
    honest.codec.Seed(1215101010u);
    const QDeadlineTimer deadline(20000);
    while (!honest.lines.contains(QStringLiteral("Online")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Check(honest.lines.contains(QStringLiteral("Online")), "an honest login is not answered");
    CheckLobby(lobby);

    honest.Close();
    crowd.clear();
    clients.clear();
    Pump();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // Qt's warnings about what hostile peers make the sockets do would drown the fuzzer's own.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The fuzzer's options are not the application's.
    static int count = 1;
    static char* args[] = {(*argv)[0], nullptr};
    static QCoreApplication app(count, args);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    Run(in);
    return 0;
}
