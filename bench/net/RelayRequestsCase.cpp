#include "Cases.h"
#include "NetBench.h"

#include <cstdio>
#include <map>

namespace netbench {

namespace {

// What Hal said to "made": bridges made so far, relayed lines taken, when.
struct Made
{
    qint64 bridges = -1;
    qint64 relayed = -1;
    qint64 at = 0;
};

Made AskMade(Child& hal)
{
    hal.Tell(QStringLiteral("made"));
    const QString line = hal.Wait({QStringLiteral("MADE ")}, 10000);
    if (line.isEmpty())
        return {};
    return {line.section(u' ', 1, 1).toLongLong(), line.section(u' ', 2, 2).toLongLong(), line.section(u' ', 3, 3).toLongLong()};
}

} // namespace

// relay-requests: Hal, the program hosting online with its table shown, logged in to a lobby the
// benchmark plays itself (requestlobby), which streams `GameOn|Mal|Host|Connect|127.0.0.9|B` to
// it for `seconds` as fast as Hal's link takes them, reading every reply. Hon, an honest player,
// joins Hal's table directly from 127.0.0.5 (the identification at once) and leaves once seated,
// a try every second: for `quiet` s before the flood and all through it. Hal's CPU and the
// requests it took a second in the quiet time and during the flood, the bridges it made (each a
// loopback connect into its own port), its memory, how long after the flood it took its last
// request, and Hon's join delays either way.
bool RelayRequestsCase(const QString& self, double seconds)
{
    const double quiet = 5;
    Child lobby(self, {QStringLiteral("requestlobby"), QStringLiteral("GameOn|Mal|Host|Connect|127.0.0.9|B")});
    const QString port = lobby.Wait({QStringLiteral("PORT ")}, 10000).section(u' ', 1, 1);
    if (port.isEmpty())
        return false;
    Child hal(self, {QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    const qint64 halPid = hal.p.processId();
    const int halPort = ListeningPort(halPid);
    if (halPort == 0)
        return false;
    Child hon(self, {QStringLiteral("joiner"), QStringLiteral("0"), QStringLiteral("Hon"), QStringLiteral("127.0.0.5"),
                     QStringLiteral("Hal"), QString::number(halPort)});
    if (hon.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;

    // Hon's tries, one a second, each after the last has ended: their delays before and during
    // the flood.
    Stats quietJoins;
    Stats floodJoins;
    int quietFailed = 0;
    int floodFailed = 0;
    QStringList failures;
    int tries = 0;
    qint64 nextTry = Now();
    std::map<int, JoinTimes> joins;
    bool trying = false;
    bool flooding = false;
    const auto tryNow = [&](qint64 now) {
        for (const QString& line : hon.Printed()) {
            const int k = line.section(u' ', 1, 1).toInt();
            joins[k].Read(line);
            const JoinTimes& j = joins[k];
            if (j.seated || j.failed)
                trying = false;
            if (j.seated)
                (flooding ? floodJoins : quietJoins).Add(j.seated - j.sent);
            if (j.failed) {
                ++(flooding ? floodFailed : quietFailed);
                failures << j.why;
            }
        }
        if (!trying && now >= nextTry) {
            trying = true;
            nextTry = now + 1000000000LL;
            hon.Tell(QStringLiteral("try %1").arg(++tries));
        }
    };
    const auto runFor = [&](qint64 until) {
        long peak = 0;
        qint64 nextSample = 0;
        while (Now() < until) {
            QCoreApplication::processEvents();
            ::usleep(2000);
            const qint64 now = Now();
            tryNow(now);
            if (now >= nextSample) {
                nextSample = now + 50000000;
                peak = std::max(peak, RssKb(halPid));
            }
        }
        return peak;
    };

    const long rssIdle = RssKb(halPid);
    const Made quiet0 = AskMade(hal);
    const qint64 quietCpu0 = CpuMs(halPid);
    runFor(Now() + qint64(quiet * 1e9));
    // A try still on its way ends in the quiet time.
    while (trying && Now() < nextTry + 10000000000LL)
        runFor(Now() + 10000000);
    const qint64 quietCpu1 = CpuMs(halPid);
    const Made quiet1 = AskMade(hal);
    const long rssStart = RssKb(halPid);

    flooding = true;
    lobby.Tell(QStringLiteral("flood %1").arg(seconds));
    const QString go = lobby.Wait({QStringLiteral("GO ")}, 10000);
    if (go.isEmpty())
        return false;
    const qint64 start = go.section(u' ', 1, 1).toLongLong();
    const qint64 cpu0 = CpuMs(halPid);
    const Made made0 = AskMade(hal);
    const long rssPeak = runFor(start + qint64(seconds * 1e9));
    const qint64 cpu1 = CpuMs(halPid);
    const Made made1 = AskMade(hal);
    const long rssEnd = RssKb(halPid);
    const QString sentLine = lobby.Wait({QStringLiteral("SENT ")}, 30000);
    const qint64 sent = sentLine.section(u' ', 1, 1).toLongLong();
    const qint64 repliesDuring = sentLine.section(u' ', 2, 2).toLongLong();
    // Hon's last try of the flood ends; then Hal takes what the flood left in its socket: its
    // last request is when the count of lines it took reaches what was sent (or stops growing),
    // looked for up to a minute.
    while (trying && Now() < start + qint64(seconds * 1e9) + 10000000000LL)
        runFor(Now() + 10000000);
    flooding = false;
    Made last = AskMade(hal);
    const qint64 giveUp = Now() + 60000000000LL;
    while (Now() < giveUp && last.relayed - quiet1.relayed < sent) {
        ::usleep(250000);
        const Made m = AskMade(hal);
        if (m.relayed == last.relayed)
            break;
        last = m;
    }
    const qint64 cpuDrained = CpuMs(halPid);
    const long rssDrained = RssKb(halPid);
    lobby.Tell(QStringLiteral("count"));
    const qint64 replies = lobby.Wait({QStringLiteral("REPLIES ")}, 10000).section(u' ', 1, 1).toLongLong();

    const double floodS = double(made1.at - made0.at) / 1e9;
    const double quietS = double(quiet1.at - quiet0.at) / 1e9;
    const qint64 taken = made1.relayed - made0.relayed;
    std::printf("relay-requests: Hal (hosting online, table shown) logged in to a lobby of the benchmark's own that streams"
                " GameOn|Mal|Host|Connect|127.0.0.9|B to it as fast as Hal's link takes them for %.0f s, reading every"
                " reply; Hon joins directly from 127.0.0.5 and leaves, a try a second, %.0f s before and all through it"
                " (load %s)\n",
                seconds, quiet, qPrintable(LoadAverage()));
    std::printf("  Hal's CPU: %.0f%% of a core in the quiet %.1f s, %.0f%% during the flood (%.1f s)\n",
                (quietCpu1 - quietCpu0) / quietS / 10.0, quietS, (cpu1 - cpu0) / floodS / 10.0, floodS);
    std::printf("  requests Hal took: %.0f a second during the flood (%lld of the %lld sent; %lld in all); %.1f us of"
                " its CPU each\n",
                taken / floodS, taken, sent, last.relayed - quiet1.relayed,
                taken > 0 ? double(cpu1 - cpu0) * 1000.0 / double(taken) : 0.0);
    std::printf("  bridges Hal made (a loopback connect into its own port each): %lld during the flood, %lld in all"
                " (%lld before it)\n",
                made1.bridges - quiet1.bridges, last.bridges - quiet1.bridges, quiet1.bridges);
    std::printf("  its answers to the lobby: %lld lines during the flood, %lld in all\n", repliesDuring, replies);
    if (last.relayed - quiet1.relayed < sent)
        std::printf("  it was still taking requests when last asked, %s after the flood's end (%lld left), %.0f ms of CPU"
                    " meanwhile\n",
                    qPrintable(Since(start + qint64(seconds * 1e9), last.at)), sent - (last.relayed - quiet1.relayed),
                    double(cpuDrained - cpu1));
    else
        std::printf("  it took the last request %s after the flood's end, %.0f ms of CPU meanwhile\n",
                    qPrintable(Since(start + qint64(seconds * 1e9), last.at)), double(cpuDrained - cpu1));
    std::printf("  Hal's memory: %.1f MB idle, %.1f MB at the flood's start, peak %.1f MB, %.1f MB at its end, %.1f MB once"
                " it took the last request\n",
                rssIdle / 1024.0, rssStart / 1024.0, std::max(rssPeak, rssEnd) / 1024.0, rssEnd / 1024.0, rssDrained / 1024.0);
    std::printf("  Hon's direct join (try to seat): quiet %s, %d failed; during the flood %s, %d failed\n",
                qPrintable(quietJoins.Ms()), quietFailed, qPrintable(floodJoins.Ms()), floodFailed);
    if (!failures.isEmpty())
        std::printf("  failed tries: %s\n", qPrintable(failures.join(QStringLiteral("; "))));
    std::fflush(stdout);
    hon.Tell(QStringLiteral("quit"));
    lobby.Tell(QStringLiteral("quit"));
    return true;
}

} // namespace netbench
