/*
 * Runs one round against a freshly started lobby: Hal and Lis log in first, then two crowd
 * children are started, awaited and released with "go", and the senders' GO time anchors every
 * deadline and printed time. A polling loop tracks the lobby's memory and gathers Hal's and Lis's
 * lines. Afterwards the deaf crowd is released first and the lobby is sampled four times before
 * the senders go and the report is printed. A child that misses its deadline makes the case return
 * false.
 */
#include "Cases.h"
#include "NetBench.h"

#include <cstdio>

namespace netbench {

// lobby-hostme-deaf: Hal, the program hosting online with its table shown, and Lis, a lobby client
// reading as lines come, beside 14 links on 127.0.0.20-21 (7 each) sending a host's entry
// (RdBkWi, HostMe) within their allowance, ten lines a second each, and 240 links on
// 127.0.0.30-59 (8 each) that log in and never read, for `seconds`; then the deaf links leave.
// The lobby's memory before any login, during (every 10 s) and after they left; who was dropped.
bool LobbyHostMeDeafCase(const QString& self, double seconds)
{
    std::unique_ptr<Child> lobby;
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby->p.processId();
    // Taken before Hal and Lis start, so this is the lobby with nobody logged in.
    const long lobbyIdle = RssKb(lobbyPid);
    std::unique_ptr<Child> hal, lis;
    if (!StartHalAndLis(self, port, hal, lis))
        return false;
    const QString secs = QString::number(seconds);
    auto senders = std::make_unique<Child>(self, QStringList{QStringLiteral("crowd"), port, QStringLiteral("20"), QStringLiteral("2"),
                                                             QStringLiteral("7"), QStringLiteral("0"), secs, QStringLiteral("HostMeSenderWithNames"),
                                                             QStringLiteral("hostme")});
    auto deaf = std::make_unique<Child>(self, QStringList{QStringLiteral("crowd"), port, QStringLiteral("30"), QStringLiteral("30"),
                                                          QStringLiteral("8"), QStringLiteral("0"), secs, QStringLiteral("Df"),
                                                          QStringLiteral("deaf")});
    if (senders->Wait({QStringLiteral("READY")}, 60000).isEmpty() || deaf->Wait({QStringLiteral("READY")}, 120000).isEmpty())
        return false;
    // Both crowds are up but not yet released here; this reading is printed as "with everyone in"
    // and is the base of the peak's growth.
    const long lobbyIn = RssKb(lobbyPid);
    deaf->Tell(QStringLiteral("go"));
    senders->Tell(QStringLiteral("go"));
    const QString go = senders->Wait({QStringLiteral("GO")}, 10000);
    if (go.isEmpty())
        return false;
    const qint64 start = go.section(u' ', 1).toLongLong();
    // GO's second field is in nanoseconds on the clock Now() reads; with seconds = 60, end lies
    // 6e10 ns after start.
    const qint64 end = start + qint64(seconds * 1e9);
    long peak = lobbyIn;
    QStringList during;
    // Samples fall at 10, 20, ... s after start, and the loop stops at end, so a 60 s run records
    // 10 to 50 s only.
    int nextRss = 10;
    qint64 halOff = 0;
    qint64 lisLost = 0;
    QString pcount;
    QString lowest;
    // The children's lines come in only while events are taken.
    const auto watch = [&] {
        QCoreApplication::processEvents();
        for (const QString& line : hal->Printed()) {
            if (line.startsWith(QLatin1String("OFFLINE ")) && !halOff)
                halOff = line.section(u' ', 1, 1).toLongLong();
        }
        for (const QString& line : lis->Printed()) {
            if (line.startsWith(QLatin1String("LOST ")) && !lisLost)
                lisLost = line.section(u' ', 1, 1).toLongLong();
            else if (line.startsWith(QLatin1String("PCOUNT ")))
                pcount = line.section(u' ', 1, 1);
        }
    };
    while (Now() < end) {
        QCoreApplication::processEvents();
        ::usleep(50000);
        // Polled about every 50 ms, so a shorter spike can be missed.
        peak = std::max(peak, RssKb(lobbyPid));
        if (Now() >= start + nextRss * 1000000000LL) {
            during << QStringLiteral("%1 s %2 MB (%3 online)").arg(nextRss).arg(RssKb(lobbyPid) / 1024.0, 0, 'f', 1).arg(pcount);
            nextRss += 10;
        }
        watch();
    }
    // The deaf links leave, then the senders.
    deaf.reset();
    QStringList after;
    const qint64 left = Now();
    const qint64 cpuLeft = CpuMs(lobbyPid);
    for (const int s : {1, 5, 10, 30}) {
        // Each wait counts from left, not from the previous sample, so the samples sit at 1, 5, 10
        // and 30 s after the release.
        while (Now() < left + s * 1000000000LL) {
            ::usleep(50000);
            watch();
        }
        after << QStringLiteral("+%1 s %2 MB (%3 online)").arg(s).arg(RssKb(lobbyPid) / 1024.0, 0, 'f', 1).arg(pcount);
        // CPU milliseconds over s seconds as a share of one core is ms / (10 × s): 3000 ms over 30
        // s prints 30%.
        after.back() += QStringLiteral(", links ") + LinksAt(port.toInt())
                        + QStringLiteral(", lobby CPU %1% of a core since they left").arg((CpuMs(lobbyPid) - cpuLeft) / (10.0 * s), 0, 'f', 0);
    }
    senders.reset();
    ::usleep(5000000);
    watch();
    const long gone = RssKb(lobbyPid);
    std::printf("lobby-hostme-deaf: 240 links on 127.0.0.30-59 (8 each) that never read, beside 14 links on 127.0.0.20-21"
                " (7 each) sending RdBkWi and HostMe (names of 22-23 letters, the longest cells), 10 lines a second each, for %.0f s (times from their start)\n", seconds);
    std::printf("  Hal (hosting online, table shown): %s\n",
                halOff ? qPrintable(QStringLiteral("DROPPED, found itself offline at ") + Since(start, halOff)) : "stayed online");
    std::printf("  Lis (reading as lines come): %s\n", lisLost ? qPrintable(QStringLiteral("DROPPED at ") + Since(start, lisLost)) : "stayed online");
    std::printf("  lobby memory: %.1f MB before any login, %.1f MB with everyone in, peak %.1f MB (+%.1f)\n", lobbyIdle / 1024.0,
                lobbyIn / 1024.0, peak / 1024.0, (peak - lobbyIn) / 1024.0);
    std::printf("  during: %s\n", qPrintable(during.join(QStringLiteral(", "))));
    std::printf("  after the deaf links left: %s; the senders gone too (+5 s): %.1f MB (%s online)\n",
                qPrintable(after.join(QStringLiteral(", "))), gone / 1024.0, qPrintable(pcount));
    std::fflush(stdout);
    return true;
}

} // namespace netbench
