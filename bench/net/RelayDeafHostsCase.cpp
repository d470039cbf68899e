#include "Cases.h"
#include "NetBench.h"

#include <cstdio>
#include <map>

namespace netbench {

// relay-deaf-hosts: Hal, the program hosting online with its table shown, Dot seated at its table
// through the relay, Lis a lobby client reading as lines come, beside 120 hostile pairs on
// 127.0.0.30-59 (4 pairs, 8 links, an address; bench_net deafpairs): a host listing a relayed
// game that never reads (a receive buffer of 4 KB), and a client asking it for a seat and
// streaming 200-character game lines at it as fast as its socket takes them, asking again
// whenever the lobby ends the relay, for `seconds`, from when a line of Dot's at the table comes
// back once they are all in. Every 0.5 s Dot says a line at the table (until it comes back to Dot
// through Hal) and one in the lobby chat (until Hal and Lis take it).
// The lobby's memory before any login, with everyone in, every 10 s, its peak, at the end, after
// the pairs left and after everyone left; its CPU; the hosts the lobby still kept.
bool RelayDeafHostsCase(const QString& self, double seconds)
{
    std::unique_ptr<Child> lobby;
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby->p.processId();
    const long lobbyIdle = RssKb(lobbyPid);
    auto hal = std::make_unique<Child>(self, QStringList{QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    if (hal->Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    auto dot = std::make_unique<Child>(
        self, QStringList{QStringLiteral("lobbyist"), port, QStringLiteral("Dot"), QStringLiteral("127.0.0.3"), QStringLiteral("Hal")});
    auto lis = std::make_unique<Child>(
        self, QStringList{QStringLiteral("lobbyist"), port, QStringLiteral("Lis"), QStringLiteral("127.0.0.4"), QString()});
    if (dot->Wait({QStringLiteral("READY")}, 20000).isEmpty() || lis->Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;
    auto pairs = std::make_unique<Child>(self, QStringList{QStringLiteral("deafpairs"), port, QStringLiteral("30"), QStringLiteral("30"),
                                                           QStringLiteral("4"), QString::number(seconds), QStringLiteral("D")});
    if (pairs->Wait({QStringLiteral("READY")}, 180000).isEmpty())
        return false;
    // Hal asks for its own table's seats (Playrs) as every listed host comes or goes, each a lobby
    // line of its allowance: the attack starts once Hal's lines are read again, a line of Dot's at
    // the table back at Dot.
    const qint64 probe = Now();
    dot->Tell(QStringLiteral("game 0"));
    const QString probed = dot->Wait({QStringLiteral("E 0 ")}, 60000);
    if (probed.isEmpty())
        return false;
    const qint64 probeBack = probed.section(u' ', 2, 2).toLongLong();
    const long lobbyIn = RssKb(lobbyPid);
    pairs->Tell(QStringLiteral("go"));
    const QString go = pairs->Wait({QStringLiteral("GO")}, 10000);
    if (go.isEmpty())
        return false;
    const qint64 start = go.section(u' ', 1).toLongLong();
    const qint64 cpuStart = CpuMs(lobbyPid);
    const qint64 halPid = hal->p.processId();
    qint64 lobbyCpuWas = cpuStart;
    qint64 halCpuWas = CpuMs(halPid);
    long lobbyPeak = lobbyIn;
    std::vector<std::pair<qint64, long>> samples;   // time, kB
    QStringList during;
    int nextRss = 10;

    constexpr int lobbyFirst = 100000;
    std::map<int, qint64> sent;
    std::map<int, qint64> back;
    std::map<int, qint64> atHal;   // Dot's table lines as Hal's lobby link takes them
    std::map<QString, std::map<int, qint64>> reached;   // lobby lines at Hal and Lis
    Fates fates;   // who of the honest parts left, and when
    qint64 halWithdrawn = 0;
    qint64 cpuEnd = -1;
    long lobbyEnd = 0;
    QString pairsAtEnd;
    QString hostsUp;   // the hosts the lobby still has at each reading
    const qint64 floodEnd = start + qint64(seconds * 1e9);
    const qint64 giveUp = floodEnd + 20000000000LL;
    int next = 1;
    qint64 nextSample = 0;
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    const auto watch = [&] {
        QCoreApplication::processEvents();
        for (Child* c : {dot.get(), lis.get()}) {
            const QString who = c == dot.get() ? QStringLiteral("Dot") : QStringLiteral("Lis");
            for (const QString& line : c->Printed()) {
                if (line.startsWith(QLatin1String("S ")))
                    sent[int(at(line, 1))] = at(line, 2);
                else if (line.startsWith(QLatin1String("E ")) && at(line, 1) < lobbyFirst)
                    back[int(at(line, 1))] = at(line, 2);
                else if (line.startsWith(QLatin1String("R ")) && who == QLatin1String("Lis"))
                    reached[who][int(at(line, 1))] = at(line, 2);
                else if (line.startsWith(QLatin1String("LOST ")))
                    fates.Offline(who, at(line, 1));
                else if (line.startsWith(QLatin1String("GONE ")))
                    fates.Gone(line.section(u' ', 1, 1), at(line, 2));
                else if (line.startsWith(QLatin1String("NOHOST ")) && line.section(u' ', 1, 1).endsWith(QLatin1String("Hal")))
                    halWithdrawn = halWithdrawn ? halWithdrawn : at(line, 2);
            }
        }
        for (const QString& line : hal->Printed()) {
            if (line.startsWith(QLatin1String("R ")))
                reached[QStringLiteral("Hal")][int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("T ")))
                atHal[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("OFFLINE ")))
                fates.Offline(QStringLiteral("Hal"), at(line, 1));
        }
        for (const QString& line : pairs ? pairs->Printed() : QStringList()) {
            if (!line.startsWith(QLatin1String("PAIRS ")))
                continue;
            const qint64 t = at(line, 6);
            hostsUp += QStringLiteral("%1%2 s %3").arg(hostsUp.isEmpty() ? "" : ", ").arg((t - start) / 1e9, 0, 'f', 0).arg(at(line, 1));
            pairsAtEnd = line;
        }
    };
    while (Now() < giveUp) {
        ::usleep(2000);
        watch();
        const qint64 now = Now();
        if (now < floodEnd && now >= start + next * 500000000LL) {
            dot->Tell(QStringLiteral("game %1").arg(next));
            dot->Tell(QStringLiteral("lobby %1").arg(lobbyFirst + next));
            ++next;
        }
        if (now >= nextSample) {
            nextSample = now + 100000000;
            const long rss = RssKb(lobbyPid);
            samples.push_back({now, rss});
            lobbyPeak = std::max(lobbyPeak, rss);
        }
        if (now >= start + nextRss * 1000000000LL && now <= floodEnd + 500000000) {
            // The CPU of the lobby and of Hal in the 10 s before each reading.
            const qint64 lobbyCpu = CpuMs(lobbyPid);
            const qint64 halCpu = CpuMs(halPid);
            during << QStringLiteral("%1 s %2 (%3 links open; CPU %4% lobby, %5% Hal)")
                          .arg(nextRss)
                          .arg(RssKb(lobbyPid) / 1024.0, 0, 'f', 1)
                          .arg(LinksAt(port.toInt()).section(u' ', 0, 0))
                          .arg((lobbyCpu - lobbyCpuWas) / 100.0, 0, 'f', 0)
                          .arg((halCpu - halCpuWas) / 100.0, 0, 'f', 0);
            lobbyCpuWas = lobbyCpu;
            halCpuWas = halCpu;
            pairs->Tell(QStringLiteral("count"));
            nextRss += 10;
        }
        if (now >= floodEnd && cpuEnd < 0) {
            cpuEnd = CpuMs(lobbyPid);
            lobbyEnd = RssKb(lobbyPid);
            pairs->Tell(QStringLiteral("count"));
        }
        if (now < floodEnd + 1000000000)
            continue;
        bool all = true;
        for (const auto& [k, t0] : sent) {
            if (k < lobbyFirst) {
                all = all && (back.count(k) || fates.Out(QStringLiteral("Hal")) || fates.Out(QStringLiteral("Dot")));
                continue;
            }
            for (const QString& who : {QStringLiteral("Hal"), QStringLiteral("Lis")})
                all = all && (reached[who].count(k) || fates.Out(who));
        }
        if (all)
            break;
    }
    const qint64 end = Now();
    // When the lobby first came within 1% of its peak.
    qint64 peakAt = start;
    for (const auto& [t, kb] : samples) {
        if (kb >= lobbyPeak - lobbyPeak / 100) {
            peakAt = t;
            break;
        }
    }
    // The pairs leave, then everyone else.
    pairs.reset();
    QStringList after;
    const qint64 left = Now();
    const qint64 cpuLeft = CpuMs(lobbyPid);
    for (const int s : {1, 5, 10}) {
        while (Now() < left + s * 1000000000LL) {
            ::usleep(50000);
            watch();
        }
        after << QStringLiteral("+%1 s %2 MB (links %3)").arg(s).arg(RssKb(lobbyPid) / 1024.0, 0, 'f', 1).arg(LinksAt(port.toInt()));
    }
    const qint64 cpuAfter = CpuMs(lobbyPid);
    hal.reset();
    dot.reset();
    lis.reset();
    ::usleep(5000000);
    const long lobbyGone = RssKb(lobbyPid);

    const auto delays = [&](const std::map<int, qint64>& arrivals, bool lobbyLines) {
        return Delays(sent, arrivals, lobbyFirst, lobbyLines, start);
    };
    std::printf("relay-deaf-hosts: 120 hostile pairs on 127.0.0.30-59 (4 pairs, 8 links, an address): a host listing a relayed"
                " game that never reads (a receive buffer of 4 KB), its client asking it for a seat and streaming 200-character"
                " game lines at it as fast as its socket takes them, asking again whenever the lobby ends the relay, for %.0f s"
                " (times from its start)\n",
                seconds);
    std::printf("  Hal (hosting online, table shown, Dot seated through the relay): %s%s\n", qPrintable(fates.Of(QStringLiteral("Hal"), start)),
                halWithdrawn ? qPrintable(QStringLiteral(" (its game withdrawn at ") + Since(start, halWithdrawn) + u')') : "");
    for (const QString& who : {QStringLiteral("Dot"), QStringLiteral("Lis")}) {
        if (fates.Out(who))
            std::printf("  %s: %s\n", qPrintable(who), qPrintable(fates.Of(who, start)));
    }
    std::printf("  before the attack, once the 120 hosts were listed: a line of Dot's at Hal's table back at Dot after %.1f s\n",
                (probeBack - probe) / 1e9);
    std::printf("  Dot's line at Hal's table every 0.5 s, back to Dot through the relay: %s\n", qPrintable(delays(back, false)));
    std::printf("  ... the same lines until Hal's lobby link takes them: %s\n", qPrintable(delays(atHal, false)));
    QStringList slow;
    for (const auto& [k, t0] : sent) {
        const auto it = back.find(k);
        if (k < lobbyFirst && it != back.end() && it->second - t0 > 500000000LL)
            slow << QStringLiteral("%1 (%2 s)").arg(Since(start, t0)).arg((it->second - t0) / 1e9, 0, 'f', 1);
    }
    if (!slow.isEmpty())
        std::printf("  ... those over 0.5 s, by when they were sent: %s\n", qPrintable(slow.join(QStringLiteral(", "))));
    for (const QString& who : {QStringLiteral("Hal"), QStringLiteral("Lis")})
        std::printf("  Dot's lobby chat line every 0.5 s until %s takes it: %s\n", qPrintable(who),
                    qPrintable(delays(reached[who], true)));
    if (!pairsAtEnd.isEmpty())
        std::printf("  the pairs by the end: %lld seat requests, %lld relay ends seen by the clients, %.1f MB taken by the clients'"
                    " sockets; the deaf hosts the lobby still had (no NoLine of them at their clients): %s (at the end %lld;"
                    " the others dropped from %s to %s; the clients connected at the end: %lld)\n",
                    at(pairsAtEnd, 3), at(pairsAtEnd, 4), at(pairsAtEnd, 5) / 1e6, qPrintable(hostsUp), at(pairsAtEnd, 1),
                    at(pairsAtEnd, 7) ? qPrintable(Since(start, at(pairsAtEnd, 7))) : "-",
                    at(pairsAtEnd, 8) ? qPrintable(Since(start, at(pairsAtEnd, 8))) : "-", at(pairsAtEnd, 2));
    if (cpuEnd >= 0)
        std::printf("  lobby CPU over the attack: %lld ms in %.0f s (%.0f%% of a core); in the 10 s after the pairs left: %lld ms\n",
                    (long long)(cpuEnd - cpuStart), seconds, (cpuEnd - cpuStart) / (10.0 * seconds), (long long)(cpuAfter - cpuLeft));
    std::printf("  lobby memory: %.1f MB before any login, %.1f MB with everyone in (+%.1f), peak %.1f MB (within 1%% of it from %s on; +%.1f over idle,"
                " +%.1f over everyone in), at the end %.1f MB\n",
                lobbyIdle / 1024.0, lobbyIn / 1024.0, (lobbyIn - lobbyIdle) / 1024.0, lobbyPeak / 1024.0,
                qPrintable(Since(start, peakAt)), (lobbyPeak - lobbyIdle) / 1024.0, (lobbyPeak - lobbyIn) / 1024.0, lobbyEnd / 1024.0);
    std::printf("  during (MB): %s\n", qPrintable(during.join(QStringLiteral(", "))));
    std::printf("  after the pairs left: %s; everyone gone (+5 s): %.1f MB\n", qPrintable(after.join(QStringLiteral(", "))),
                lobbyGone / 1024.0);
    std::printf("  (the case took %.0f s after its start)\n", (end - start) / 1e9);
    std::fflush(stdout);
    return true;
}

} // namespace netbench
