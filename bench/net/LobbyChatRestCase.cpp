#include "Cases.h"
#include "NetBench.h"

#include <cstdio>

namespace netbench {

// lobby-chat-rest: Hal, the program hosting online with its table shown, and Lis, a lobby client
// reading as lines come, beside 240 links on 127.0.0.20-49 (8 each) saying 200-character lobby
// chat lines as fast as their sockets take them (past their allowance, so each rests with its
// read-ahead full) for `seconds`, reading every reply; then they leave. The lobby's memory before
// any login, during and after; how long until their places are free (pCount as Lis sees it); who
// was dropped; the notices of missed lines Lis gets a second.
bool LobbyChatRestCase(const QString& self, double seconds)
{
    std::unique_ptr<Child> lobby;
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby->p.processId();
    const long lobbyIdle = RssKb(lobbyPid);
    std::unique_ptr<Child> hal, lis;
    if (!StartHalAndLis(self, port, hal, lis))
        return false;
    auto crowd = std::make_unique<Child>(self, QStringList{QStringLiteral("crowd"), port, QStringLiteral("20"), QStringLiteral("30"),
                                                           QStringLiteral("8"), QStringLiteral("200"), QString::number(seconds),
                                                           QStringLiteral("Cr"), QStringLiteral("rest")});
    if (crowd->Wait({QStringLiteral("READY")}, 120000).isEmpty())
        return false;
    const long lobbyIn = RssKb(lobbyPid);
    crowd->Tell(QStringLiteral("go"));
    const QString go = crowd->Wait({QStringLiteral("GO")}, 10000);
    if (go.isEmpty())
        return false;
    const qint64 start = go.section(u' ', 1).toLongLong();
    const qint64 end = start + qint64(seconds * 1e9);
    long peak = lobbyIn;
    QStringList during;
    int nextRss = 10;
    qint64 halOff = 0;
    qint64 lisLost = 0;
    QString pcount;
    qint64 freed = 0;
    QString ended;
    std::vector<QStringList> counts;   // Lis: COUNT lines notices missed chat time
    qint64 nextCount = start;
    // The children's lines come in only while events are taken.
    const auto watch = [&] {
        QCoreApplication::processEvents();
        for (const QString& line : hal->Printed()) {
            if (line.startsWith(QLatin1String("OFFLINE ")) && !halOff)
                halOff = line.section(u' ', 1, 1).toLongLong();
        }
        for (const QString& line : lis->Printed()) {
            if (line.startsWith(QLatin1String("LOST ")) && !lisLost) {
                lisLost = line.section(u' ', 1, 1).toLongLong();
            } else if (line.startsWith(QLatin1String("PCOUNT "))) {
                pcount = line.section(u' ', 1, 1);
                if (!ended.isEmpty() && pcount.toInt() <= 2 && !freed)
                    freed = line.section(u' ', 2, 2).toLongLong();
            } else if (line.startsWith(QLatin1String("COUNT "))) {
                counts.push_back(line.split(u' '));
            }
        }
        if (crowd) {
            for (const QString& line : crowd->Printed()) {
                if (line.startsWith(QLatin1String("CROWD")))
                    ended = line;
            }
        }
    };
    while (Now() < end + 1000000000LL) {
        QCoreApplication::processEvents();
        ::usleep(20000);
        const qint64 now = Now();
        peak = std::max(peak, RssKb(lobbyPid));
        if (now >= start + nextRss * 1000000000LL && now <= end) {
            during << QStringLiteral("%1 s %2 MB").arg(nextRss).arg(RssKb(lobbyPid) / 1024.0, 0, 'f', 1);
            nextRss += 10;
        }
        if (now >= nextCount && now <= end) {
            lis->Tell(QStringLiteral("count"));
            nextCount += 1000000000;
        }
        watch();
    }
    lis->Tell(QStringLiteral("count"));
    crowd->Wait({QStringLiteral("CROWD")}, 10000);
    ended = ended.isEmpty() ? QStringLiteral("CROWD") : ended;
    // The crowd leaves: its places are free once the lobby has seen every link go.
    crowd.reset();
    const qint64 left = Now();
    const qint64 cpuLeft = CpuMs(lobbyPid);
    QStringList after;
    for (const int s : {1, 5, 10, 30, 60}) {
        while (Now() < left + s * 1000000000LL) {
            ::usleep(50000);
            watch();
        }
        after << QStringLiteral("+%1 s %2 MB (%3 online)").arg(s).arg(RssKb(lobbyPid) / 1024.0, 0, 'f', 1).arg(pcount);
        after.back() += QStringLiteral(", links ") + LinksAt(port.toInt())
                        + QStringLiteral(", lobby CPU %1% of a core since they left").arg((CpuMs(lobbyPid) - cpuLeft) / (10.0 * s), 0, 'f', 0);
    }
    while (!freed && Now() < left + 180000000000LL) {
        ::usleep(100000);
        watch();
    }
    const long lobbyAfter = RssKb(lobbyPid);
    double perSecond = 0;
    qint64 busiest = 0;
    double missedPerSecond = 0;
    double chatPerSecond = 0;
    if (counts.size() >= 2) {
        const QStringList& a = counts.front();
        const QStringList& b = counts.back();
        const double span = std::max(1e-3, (b.value(5).toLongLong() - a.value(5).toLongLong()) / 1e9);
        perSecond = (b.value(2).toLongLong() - a.value(2).toLongLong()) / span;
        missedPerSecond = (b.value(3).toLongLong() - a.value(3).toLongLong()) / span;
        chatPerSecond = (b.value(4).toLongLong() - a.value(4).toLongLong()) / span;
        for (size_t k = 1; k < counts.size(); ++k)
            busiest = std::max(busiest, counts[k].value(2).toLongLong() - counts[k - 1].value(2).toLongLong());
    }
    std::printf("lobby-chat-rest: 240 links on 127.0.0.20-49 (8 each) saying 200-character lobby chat lines as fast as their"
                " sockets take them, reading every reply, for %.0f s (times from their start)\n", seconds);
    std::printf("  Hal (hosting online, table shown): %s\n",
                halOff ? qPrintable(QStringLiteral("DROPPED, found itself offline at ") + Since(start, halOff)) : "stayed online");
    std::printf("  Lis (reading as lines come): %s\n", lisLost ? qPrintable(QStringLiteral("DROPPED at ") + Since(start, lisLost)) : "stayed online");
    std::printf("  the crowd made %s lines, %s links lost\n", qPrintable(ended.section(u' ', 1, 1)), qPrintable(ended.section(u' ', 3, 3)));
    std::printf("  Lis got %.1f notices of missed lobby chat a second (busiest second %lld), telling of %.0f lines missed a second;"
                " it got %.0f others' chat lines a second\n", perSecond, (long long)busiest, missedPerSecond, chatPerSecond);
    std::printf("  lobby memory: %.1f MB before any login, %.1f MB with everyone in, peak %.1f MB (+%.1f); during: %s\n", lobbyIdle / 1024.0,
                lobbyIn / 1024.0, peak / 1024.0, (peak - lobbyIn) / 1024.0, qPrintable(during.join(QStringLiteral(", "))));
    std::printf("  after the crowd left: %s; %s\n", qPrintable(after.join(QStringLiteral(", "))),
                freed ? qPrintable(QStringLiteral("their places free (pCount 2 at Lis) %1 s after they left, lobby then %2 MB")
                                       .arg((freed - left) / 1e9, 0, 'f', 1).arg(lobbyAfter / 1024.0, 0, 'f', 1))
                      : "their places still taken 3 minutes after they left");
    std::fflush(stdout);
    return true;
}

} // namespace netbench
