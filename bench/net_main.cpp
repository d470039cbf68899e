// Network benchmarks with every copy in a process of its own, as players have them: a hosting
// copy with its table window shown, and scripted players, over 127.0.0.1.
//
//   bench_net moves [rounds]   a discard from its sender to the last of the other three copies
//   bench_net chat [lines]     a chat line from one player to another through the host
//   bench_net burst [runs]     2,000 chat lines in one write: do they all reach the other player,
//                              and is anybody dropped
//   bench_net flood [case]     a peer sending valid lines as fast as the socket takes them (or at
//                              a steady rate), reading every reply: how much the receiving
//                              process grows; every case, or one of chat, empty, usr2, steady,
//                              lobby-junk, lobby-chat; and with the program itself online at the
//                              stand-in lobby (its own process), whether it stays online and what
//                              an honest player waits meanwhile: lobby-page-host,
//                              lobby-chat-host, lobby-chat-idle, relay-hold, relay-chat; and
//                              attacks on the lobby with every honest part beside them:
//                              lobby-long-pages, lobby-rest-pages, lobby-pause, relay-slow-host, lobby-churn,
//                              relay-forged, lobby-crowd, or "attacks" for all six; only when
//                              named: relay-connect, lobby-hostme-slow, lobby-hostme-deaf,
//                              lobby-chat-rest, lobby-chat-table, lobby-page-table, table-chat,
//                              slow-link, relay-names, lobby-answers-deaf,
//                              lobby-answers-long, relay-thrown, relay-thrown-crowd,
//                              relay-thrown-kinds, relay-deaf-hosts, room (room-v4-16,
//                              room-v4-64, room-v6-16, room-v6-64, room-names-16), lobby-v6-48,
//                              door (room-churn-v6-48, room-churn-v4-300, room-burst-1000, each
//                              with honest joiners answering 100 and 250 ms late), door2
//                              (door-reset-1, door-reset-8, door-reset-stopped,
//                              door-taken-name-1, door-taken-name-300, door-prxy-2100,
//                              door-prxy-3000, door-one-byte-3000, door-household,
//                              door-local-2500, door-restart), relay-requests
//
// moves and chat measure the loopback round trip between two processes in the same run, in turn
// with the measured moves (pairs in turn), and print min/median/max of both and the ratio of the
// medians. Clocks: CLOCK_MONOTONIC, one for every process of the machine.
//
// The same program plays every part; the driver starts the others as "host", "player" and "echo"
// (and for the floods "flooder", "listeners", "lobby", "online", "lobbyist", "crowd", "churn",
// "slowreader", "lister", "slowlink", "askers", "joiner", "sitter", "deafaskers", "thrower", "holders",
// "door", "deafpairs", "sites", "logins" and "requestlobby"), the stand-in lobby of the lobby floods as the program of its own that
// players run.
//
// Each part has a file of its own under net/, named after it (Host.cpp, Flooder.cpp, ...), and
// each case of the driver too (RoundTrip.cpp for moves, chat and burst; FloodCase.cpp,
// LobbyFloodCase.cpp, AttackCase.cpp and the newer ones for the floods, Flood.cpp the list of
// them); net/NetBench.h has what they share.

#include <QApplication>
#include <algorithm>
#include <cstdio>

#include "app/App.h"
#include "net/Cases.h"
#include "net/Roles.h"

using namespace netbench;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString role = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    const QString arg = [&](int k) { return argc > k ? QString::fromLocal8Bit(argv[k]) : QString(); }(2);
    auto argAt = [&](int k) { return argc > k ? QString::fromLocal8Bit(argv[k]) : QString(); };
    if (role == QLatin1String("host")) {
        QApplication app(argc, argv);
        App::SetUpFonts();
        return Host(arg.toInt(), argAt(3));
    }
    if (role == QLatin1String("player")) {
        QCoreApplication app(argc, argv);
        return Play(argAt(2), argAt(3).toInt(), argAt(4));
    }
    if (role == QLatin1String("flooder")) {
        QCoreApplication app(argc, argv);
        return Flooder(arg, argAt(3).toInt(), argAt(4).toDouble(), argAt(5).toLongLong(), argAt(6), argAt(7), argAt(8));
    }
    if (role == QLatin1String("online")) {
        App app(argc, argv);
        return OnlineProgram(arg.toInt(), argAt(3), argAt(4) == QLatin1String("host"));
    }
    if (role == QLatin1String("lobbyist")) {
        QCoreApplication app(argc, argv);
        return Lobbyist(arg.toInt(), argAt(3), argAt(4), argAt(5));
    }
    if (role == QLatin1String("askers")) {
        QCoreApplication app(argc, argv);
        return Askers(arg.toInt(), argAt(3).toInt(), argAt(4).toInt(), argAt(5).toInt(), argAt(6), argAt(7));
    }
    if (role == QLatin1String("joiner")) {
        QCoreApplication app(argc, argv);
        return Joiner(arg.toInt(), argAt(3), argAt(4), argAt(5), argAt(6).toInt(), argAt(7).toInt());
    }
    if (role == QLatin1String("sitter")) {
        QCoreApplication app(argc, argv);
        return Sitter(arg.toInt(), argAt(3), argAt(4), argAt(5) == QLatin1String("rejoin"));
    }
    if (role == QLatin1String("deafaskers")) {
        QCoreApplication app(argc, argv);
        return DeafAskers(arg.toInt(), argAt(3).toInt(), argAt(4).toInt(), argAt(5).toInt(), argAt(6).toDouble(), argAt(7),
                          argAt(8), argAt(9).isEmpty() ? QStringLiteral("mixed") : argAt(9), argAt(10).toLongLong());
    }
    if (role == QLatin1String("thrower")) {
        QCoreApplication app(argc, argv);
        return Thrower(arg.toInt(), argAt(3), argAt(4), argAt(5), argAt(6).toDouble(), argAt(7) == QLatin1String("ended"),
                       argAt(8).isEmpty() ? 200 : argAt(8).toInt());
    }
    if (role == QLatin1String("holders")) {
        QCoreApplication app(argc, argv);
        QStringList sources;
        for (int k = 4; k < argc; ++k)
            sources << argAt(k);
        return Holders(arg.toInt(), argAt(3), sources);
    }
    if (role == QLatin1String("door")) {
        QCoreApplication app(argc, argv);
        QStringList sources;
        for (int k = 6; k < argc; ++k)
            sources << argAt(k);
        return DoorCrowd(arg.toInt(), argAt(3), argAt(4), argAt(5).toDouble(), sources);
    }
    if (role == QLatin1String("sites")) {
        QCoreApplication app(argc, argv);
        QStringList sources;
        for (int k = 5; k < argc; ++k)
            sources << argAt(k);
        return Sites(arg.toInt(), argAt(3), argAt(4), sources);
    }
    if (role == QLatin1String("logins")) {
        QCoreApplication app(argc, argv);
        return Logins(arg.toInt(), argAt(3), argAt(4), argAt(5).toInt(), argAt(6).toInt(), argAt(7));
    }
    if (role == QLatin1String("requestlobby")) {
        QCoreApplication app(argc, argv);
        return RequestLobby(arg);
    }
    if (role == QLatin1String("deafpairs")) {
        QCoreApplication app(argc, argv);
        return DeafPairs(arg.toInt(), argAt(3).toInt(), argAt(4).toInt(), argAt(5).toInt(), argAt(6).toDouble(), argAt(7));
    }
    if (role == QLatin1String("listeners")) {
        QCoreApplication app(argc, argv);
        return Listeners(arg.toInt(), argAt(3).toInt());
    }
    if (role == QLatin1String("crowd")) {
        QCoreApplication app(argc, argv);
        return Crowd(arg.toInt(), argAt(3).toInt(), argAt(4).toInt(), argAt(5).toInt(), argAt(6).toInt(),
                     argAt(7).toDouble(), argAt(8), argAt(9).isEmpty() ? QStringLiteral("chat") : argAt(9), argAt(10));
    }
    if (role == QLatin1String("churn")) {
        QCoreApplication app(argc, argv);
        return Churn(arg.toInt(), argAt(3), argAt(4).toDouble(), argAt(5).toInt(), argAt(6));
    }
    if (role == QLatin1String("slowreader")) {
        QCoreApplication app(argc, argv);
        return SlowReader(arg.toInt(), argAt(3), argAt(4), argAt(5).toInt(), argAt(6).toInt(),
                          argAt(7) == QLatin1String("host"));
    }
    if (role == QLatin1String("lister")) {
        QCoreApplication app(argc, argv);
        return Lister(arg.toInt(), argAt(3), argAt(4), argAt(5).toInt(), argAt(6).toInt());
    }
    if (role == QLatin1String("slowlink")) {
        QCoreApplication app(argc, argv);
        return SlowLink(arg.toInt(), argAt(3).toInt(), argAt(4).toInt());
    }
    if (role == QLatin1String("lobby")) {
        QCoreApplication app(argc, argv);
        return Lobby();
    }
    if (role == QLatin1String("flood")) {
        QCoreApplication app(argc, argv);
        return Flood(arg, argAt(3).toInt());
    }
    if (role == QLatin1String("echo")) {
        QCoreApplication app(argc, argv);
        return Echo(arg.toInt());
    }
    if (role == QLatin1String("moves") || role == QLatin1String("chat") || role == QLatin1String("burst")) {
        QCoreApplication app(argc, argv);
        const int fallback = role == QLatin1String("moves") ? 10 : role == QLatin1String("chat") ? 200 : 5;
        const int count = arg.isEmpty() ? fallback : std::max(1, arg.toInt());
        return Drive(role, count);
    }
    std::fprintf(stderr, "usage: bench_net moves [rounds] | chat [lines] | burst [runs] | flood [case [flooders]]\n");
    return 2;
}
