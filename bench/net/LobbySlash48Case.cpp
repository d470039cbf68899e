#include "Cases.h"
#include "NetBench.h"

#include "support/LoopbackAddresses.h"

#include <cstdio>
#include <map>

namespace netbench {

// lobby-v6-48: the stand-in lobby on IPv6 (`--address ::`), and 300 /64s of one /48
// (fd00:48:1:1::1 to fd00:48:1:12c::1, added to the loopback interface for the case and removed
// after: needs root), one lobby client from each logging in one after the other and staying.
// Honest logins from ::1, another /48, are timed from the connect to the lobby's answer: 10
// before the crowd, then one every 0.5 s for `seconds` while it stays, each leaving once
// answered. Who of the crowd got in and what the rest were told; the honest logins' outcomes and
// times; the lobby's memory.
bool LobbySlash48Case(const QString& self, double seconds)
{
    QStringList sources;
    for (int k = 1; k <= 300; ++k)
        sources << QStringLiteral("fd00:48:1:%1::1").arg(k, 0, 16);
    const testsupport::LoopbackAddresses added(sources);
    if (!added.ok) {
        std::printf("lobby-v6-48: IPv6 addresses could not be made here (%s)\n", qPrintable(added.why));
        return false;
    }
    Child lobby(QStringLiteral(QUILLORY_LOBBY), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--address"), QStringLiteral("::")});
    lobby.takesCommands = false;
    const QString port = lobby.Wait({QStringLiteral("quillory-lobby:")}, 10000).section(u':', -1);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby.p.processId();
    const QString at = QStringLiteral("::1");

    // The honest logins of a phase: "in of tried, min / median / max ms", and what the others
    // were told.
    const auto honest = [&](const QString& prefix, int count, int everyMs) -> QString {
        Child logins(self, {QStringLiteral("logins"), port, at, at, QString::number(count), QString::number(everyMs), prefix});
        if (logins.Wait({QStringLiteral("READY")}, 20000).isEmpty())
            return {};
        logins.Tell(QStringLiteral("go"));
        Stats in;
        Stats out;
        std::map<QString, int> told;
        const qint64 giveUp = Now() + qint64(count) * everyMs * 1000000 + 60000000000LL;
        while (Now() < giveUp) {
            const QString line = logins.Wait({QStringLiteral("LOGIN "), QStringLiteral("DONE")}, 10000);
            if (line.isEmpty() || line == QLatin1String("DONE"))
                break;
            const qint64 ns = line.section(u' ', 2, 2).toLongLong();
            const QString outcome = line.section(u' ', 3, 3);
            if (outcome == QLatin1String("Online")) {
                in.Add(ns);
            } else {
                out.Add(ns);
                ++told[outcome];
            }
        }
        QString text = QStringLiteral("%1 of %2 in").arg(in.us.size()).arg(in.us.size() + out.us.size());
        if (!in.us.empty())
            text += QStringLiteral(", in %1").arg(in.Ms());
        for (const auto& [code, n] : told)
            text += QStringLiteral("; %1 told %2").arg(n).arg(code);
        if (!out.us.empty())
            text += QStringLiteral(" (answered in %1)").arg(out.Ms());
        return text;
    };

    const long idle = RssKb(lobbyPid);
    const QString alone = honest(QStringLiteral("Alone"), 10, 200);
    if (alone.isEmpty())
        return false;
    Child sites(self, QStringList{QStringLiteral("sites"), port, at, QStringLiteral("Site")} + sources);
    const QString ready = sites.Wait({QStringLiteral("READY")}, 120000);
    if (ready.isEmpty())
        return false;
    const long crowded = RssKb(lobbyPid);
    const int count = std::max(1, int(seconds * 2));
    const QString beside = honest(QStringLiteral("Honest"), count, 500);
    if (beside.isEmpty())
        return false;
    const long after = RssKb(lobbyPid);

    std::printf("lobby-v6-48: the stand-in lobby on IPv6 (--address ::); 300 /64s of one /48 (fd00:48:1::/48) log in one"
                " after the other and stay; honest logins from ::1 (another /48), timed from the connect to the answer\n");
    std::printf("  honest logins before the crowd, one every 0.2 s: %s\n", qPrintable(alone));
    std::printf("  the crowd: %s in (refused: %s)\n", qPrintable(ready.section(u' ', 1, 1)),
                qPrintable(ready.section(u' ', 2).isEmpty() ? QStringLiteral("none") : ready.section(u' ', 2)));
    std::printf("  honest logins beside it, one every 0.5 s for %.0f s: %s\n", seconds, qPrintable(beside));
    std::printf("  the lobby: %.1f MB idle, %+.1f MB with the crowd in, %+.1f MB at the end\n", idle / 1024.0,
                (crowded - idle) / 1024.0, (after - idle) / 1024.0);
    std::fflush(stdout);
    return true;
}

} // namespace netbench
