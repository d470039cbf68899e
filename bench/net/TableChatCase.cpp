/*
 * Runs the table-chat flood case. It starts a lobby, puts an online host copy there, and seats a
 * sitter and two flooders on the host's own listening port, found from its pid. The sitter's
 * numbered lines go out every 0.1 s across a baseline, the flood and an after period. The watch
 * lambda drains every child's output into sent/echo maps, count replies and lost/ended flags, and
 * the host's CPU is sampled at each phase boundary. The flood window is re-anchored on the
 * flooders' reported go time, and Sam's echoes are then bucketed by phase.
 */
#include "Cases.h"
#include "NetBench.h"

#include <map>

namespace netbench {

// table-chat: Hal, the program hosting online with its table shown; Sam seated at its table
// directly from 127.0.0.7, saying a line there every 0.1 s (its echo: the line back at Sam
// through Hal); Flo1 and Flo2 seated directly from 127.0.0.8 and 127.0.0.9, streaming short chat
// lines at the table as fast as their sockets take them for `seconds`, which the host takes
// within each player's chat allowance. 10 s of Sam's lines before them are the baseline, and 10 s
// after them show the way back. Sam's echo before, during, in the first second after and in the
// rest, min / median / max, and the lines never back; Hal's CPU; the others' chat lines Sam took.
bool TableChatCase(const QString& self, double seconds)
{
    constexpr double baseline = 10;
    constexpr double after = 10;
    std::unique_ptr<Child> lobby;
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    Child hal(self, {QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    const qint64 halPid = hal.p.processId();
    // Sam and the flooders connect to the port Hal's process itself listens on, not through the
    // lobby.
    const QString halPort = QString::number(ListeningPort(halPid));
    Child sam(self, {QStringLiteral("sitter"), halPort, QStringLiteral("Sam"), QStringLiteral("127.0.0.7")});
    if (sam.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;
    std::vector<std::unique_ptr<Child>> floods;
    for (int k = 1; k <= 2; ++k) {
        floods.push_back(std::make_unique<Child>(self, QStringList{QStringLiteral("flooder"), QStringLiteral("table-chat"), halPort,
                                                                   QString::number(seconds), QStringLiteral("0"),
                                                                   QStringLiteral("127.0.0.%1").arg(7 + k),
                                                                   QStringLiteral("Flo%1").arg(k)}));
        if (floods.back()->Wait({QStringLiteral("JOINED")}, 20000).isEmpty())
            return false;
    }
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };

    std::map<int, qint64> sent;
    std::map<int, qint64> back;
    std::vector<qint64> samCounts;
    bool lost = false;
    // Counts flooders that reported SENT or LOST; the loop waits for both.
    int ended = 0;
    qint64 bytes = 0;
    const auto watch = [&] {
        for (const QString& line : sam.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                sent[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")))
                back[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("LOST ")))
                lost = true;
            else if (line.startsWith(QLatin1String("COUNT ")))
                samCounts.push_back(at(line, 1));
        }
        for (auto& f : floods) {
            for (const QString& line : f->Printed()) {
                if (line.startsWith(QLatin1String("SENT "))) {
                    ++ended;
                    bytes += at(line, 1);
                } else if (line.startsWith(QLatin1String("LOST"))) {
                    ++ended;
                    lost = true;
                }
            }
        }
    };

    const qint64 first = Now();
    const qint64 cpuFirst = CpuMs(halPid);
    qint64 start = first + qint64(baseline * 1e9);
    qint64 cpuStart = 0;
    qint64 cpuEnd = 0;
    qint64 cpuAfter = 0;
    bool going = false;
    // end and stop are provisional here and are recomputed once the real start is known.
    qint64 end = start + qint64(seconds * 1e9);
    qint64 stop = end + qint64(after * 1e9);
    constexpr qint64 step = 100000000;
    int next = 1;
    bool endTaken = false;
    bool countedAfter = false;
    const qint64 giveUp = stop + 30000000000LL;
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        // Runs once, when the baseline has elapsed. It takes a CPU sample and Sam's first count,
        // then tells both flooders to go.
        if (!going && now >= start) {
            going = true;
            cpuStart = CpuMs(halPid);
            sam.Tell(QStringLiteral("count"));
            for (auto& f : floods)
                f->Tell(QStringLiteral("go"));
            // The flood's own clock: Sam's lines are told apart by it.
            start = EarliestGo(floods, 10000);
            // A zero start means no go time came back within 10 s, which ends the case.
            if (!start)
                return false;
            end = start + qint64(seconds * 1e9);
            stop = end + qint64(after * 1e9);
        }
        while (now < stop && now >= first + next * step) {
            sam.Tell(QStringLiteral("game %1").arg(next));
            ++next;
        }
        if (going && now >= end && !endTaken) {
            endTaken = true;
            cpuEnd = CpuMs(halPid);
        }
        // The second count marks stop; took is the difference between the two COUNT replies.
        if (now >= stop && !countedAfter) {
            countedAfter = true;
            cpuAfter = CpuMs(halPid);
            sam.Tell(QStringLiteral("count"));
        }
        watch();
        // The loop ends once the second count has been asked, every sent line is echoed, both
        // counts are back and both flooders have ended.
        if (countedAfter && back.size() == sent.size() && samCounts.size() >= 2 && ended >= 2)
            break;
    }
    const qint64 last = Now();
    // One more drain picks up lines printed after the last pass, including when the loop timed
    // out.
    watch();
    for (auto& f : floods)
        f->Tell(QStringLiteral("quit"));

    const auto echoes = [&](qint64 from, qint64 to) { return Echoes(sent, back, from, to); };
    const qint64 lastSlow = LastSlowEcho(sent, back, end, 50000000);
    qint64 slowest = 0;
    qint64 slowestAt = 0;
    for (const auto& [k, t0] : sent) {
        const auto it = back.find(k);
        // Only lines sent inside the flood window compete for the slowest echo.
        if (t0 >= start && t0 < end && it != back.end() && it->second - t0 > slowest) {
            slowest = it->second - t0;
            slowestAt = t0;
        }
    }
    // Dividing CPU milliseconds by ns / 1e8 gives percent of a core. For example, 500 ms over 10 s
    // gives 500 / 100 = 5.
    const auto cpu = [](qint64 a, qint64 b, qint64 ns) { return (b - a) / (ns / 1e8); };
    // The value is -1 when fewer than two COUNT replies arrived.
    const qint64 took = samCounts.size() >= 2 ? samCounts[1] - samCounts[0] : -1;
    std::printf("table-chat: Flo1 and Flo2, seated at Hal's table directly, stream short chat lines there as fast as their"
                " sockets take them for %.0f s, the host taking them within each one's chat allowance; Sam, seated"
                " directly, says a line there every 0.1 s from %.0f s before them to %.0f s after\n",
                seconds, baseline, after);
    std::printf("  machine load (1, 5, 15 min) at the end: %s\n", qPrintable(LoadAverage()));
    std::printf("  %s\n", lost ? "a player LOST its seat" : "nobody lost the table");
    std::printf("  Sam's echo before the flood: %s\n", qPrintable(echoes(0, start)));
    std::printf("  ... during it: %s (the slowest sent at %s)\n", qPrintable(echoes(start, end)), qPrintable(Since(start, slowestAt)));
    std::printf("  ... in the first second after it: %s\n", qPrintable(echoes(end, end + 1000000000LL)));
    std::printf("  ... from 1 s to %.0f s after it: %s\n", after, qPrintable(echoes(end + 1000000000LL, stop)));
    std::printf("  the last line after the flood whose echo took over 50 ms: %s\n",
                lastSlow ? qPrintable(QStringLiteral("sent %1 s after its end").arg((lastSlow - end) / 1e9, 0, 'f', 2)) : "none");
    // The before window runs from first to the re-anchored start, so it can be slightly longer
    // than 10 s.
    std::printf("  CPU, %% of a core before / during / after the flood: Hal %.0f / %.0f / %.0f\n", cpu(cpuFirst, cpuStart, start - first),
                cpu(cpuStart, cpuEnd, end - start), cpu(cpuEnd, cpuAfter, stop - end));
    std::printf("  the flood's chat lines Sam took from its start to %.0f s after it: %lld (about %.0f a second while it"
                " lasted); the flooders sent %.1f MB\n",
                after, took, took / seconds, bytes / 1e6);
    std::printf("  (the case took %.0f s from the first line)\n", (last - first) / 1e9);
    std::fflush(stdout);
    return true;
}

} // namespace netbench
