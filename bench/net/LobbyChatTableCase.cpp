#include "Cases.h"
#include "NetBench.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace netbench {

// lobby-chat-table: Hal, the program hosting online with its table shown, Hon seated at its table
// through the lobby's relay saying a line there every 0.1 s (its echo: the line back at Hon
// through Hal), and Ivy, the program only in the lobby, its Login window shown. 240 links on
// 127.0.0.20-49 (8 each), their own chat off, say 200-character lobby chat lines as fast as the
// lobby takes them for `seconds`, so that the lobby's chat goes to the three readers; 10 s of
// Hon's lines before them are the baseline, and 10 s after them show the way back. Hon's echo
// before, during, in the first second after and in the rest, min / median / max, and the lines
// never back; the bytes waiting unread in the kernel on Hal's and Ivy's lobby links (sampled every
// 0.1 s), their CPU, and the chat lines each took.
// lobby-page-table (`pages`): the same, but the 240 links page Hal as fast as the lobby lets them
// (10 a second each), and each program's count is of the pages it took; pages go to the table's
// chat pane.
bool LobbyChatTableCase(const QString& self, double seconds, bool pages)
{
    constexpr double baseline = 10;
    constexpr double after = 10;
    std::unique_ptr<Child> lobby;
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    Child hal(self, {QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    Child ivy(self, {QStringLiteral("online"), port, QStringLiteral("Ivy"), QStringLiteral("idle")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty() || ivy.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    Child hon(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Hon"), QStringLiteral("127.0.0.3"), QStringLiteral("Hal")});
    if (hon.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;
    auto crowd = std::make_unique<Child>(self, QStringList{QStringLiteral("crowd"), port, QStringLiteral("20"), QStringLiteral("30"),
                                                           QStringLiteral("8"), QStringLiteral("200"), QString::number(seconds),
                                                           QStringLiteral("Cr"), pages ? QStringLiteral("pages") : QStringLiteral("quiet"),
                                                           QStringLiteral("Hal")});
    if (crowd->Wait({QStringLiteral("READY")}, 120000).isEmpty())
        return false;
    const qint64 halPid = hal.p.processId();
    const qint64 ivyPid = ivy.p.processId();
    const int lobbyPort = port.toInt();
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };

    std::map<int, qint64> sent;
    std::map<int, qint64> back;
    QStringList lost;   // who lost the lobby, and when
    QString ended;
    std::vector<QStringList> halCounts, ivyCounts;
    const auto watch = [&] {
        for (const QString& line : hon.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                sent[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")))
                back[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("LOST ")))
                lost << QStringLiteral("Hon");
            else if (line.startsWith(QLatin1String("GONE Hal ")) || line.startsWith(QLatin1String("GONE Ivy ")))
                lost << line.section(u' ', 1, 1);
        }
        for (auto* program : {&hal, &ivy}) {
            for (const QString& line : program->Printed()) {
                if (line.startsWith(QLatin1String("OFFLINE ")))
                    lost << (program == &hal ? QStringLiteral("Hal") : QStringLiteral("Ivy"));
                else if (line.startsWith(QLatin1String("COUNT ")))
                    (program == &hal ? halCounts : ivyCounts).push_back(line.split(u' '));
            }
        }
        if (crowd) {
            for (const QString& line : crowd->Printed()) {
                if (line.startsWith(QLatin1String("CROWD")))
                    ended = line;
            }
        }
    };

    // Unread bytes by phase: before, during, after the flood.
    struct Peak
    {
        long before = 0, during = 0, after = 0;
        void Add(int phase, long bytes)
        {
            long& p = phase == 0 ? before : phase == 1 ? during : after;
            p = std::max(p, bytes);
        }
    } halUnread, ivyUnread;
    const qint64 first = Now();
    const qint64 cpuFirst[2] = {CpuMs(halPid), CpuMs(ivyPid)};
    qint64 start = first + qint64(baseline * 1e9);
    qint64 cpuStart[2] = {0, 0};
    qint64 cpuEnd[2] = {0, 0};
    qint64 cpuAfter[2] = {0, 0};
    bool going = false;
    qint64 end = start + qint64(seconds * 1e9);
    qint64 stop = end + qint64(after * 1e9);
    constexpr qint64 step = 100000000;
    int next = 1;
    qint64 nextSample = first;
    bool endTaken = false;
    bool countedAfter = false;
    hal.Tell(QStringLiteral("count"));
    ivy.Tell(QStringLiteral("count"));
    const qint64 giveUp = stop + 30000000000LL;
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        if (!going && now >= start) {
            going = true;
            cpuStart[0] = CpuMs(halPid);
            cpuStart[1] = CpuMs(ivyPid);
            hal.Tell(QStringLiteral("count"));
            ivy.Tell(QStringLiteral("count"));
            crowd->Tell(QStringLiteral("go"));
            const QString go = crowd->Wait({QStringLiteral("GO")}, 10000);
            if (go.isEmpty())
                return false;
            // The flood's own clock: Hon's lines are told apart by it.
            start = go.section(u' ', 1).toLongLong();
            end = start + qint64(seconds * 1e9);
            stop = end + qint64(after * 1e9);
        }
        // A pass that came late (reading the kernel's table takes a while) sends what fell due.
        while (now < stop && now >= first + next * step) {
            hon.Tell(QStringLiteral("game %1").arg(next));
            ++next;
        }
        if (now >= nextSample) {
            nextSample = now + 100000000;
            const int phase = !going ? 0 : now < end ? 1 : 2;
            halUnread.Add(phase, UnreadBy(halPid, lobbyPort));
            ivyUnread.Add(phase, UnreadBy(ivyPid, lobbyPort));
        }
        if (going && now >= end && !endTaken) {
            endTaken = true;
            cpuEnd[0] = CpuMs(halPid);
            cpuEnd[1] = CpuMs(ivyPid);
        }
        if (now >= stop && !countedAfter) {
            countedAfter = true;
            cpuAfter[0] = CpuMs(halPid);
            cpuAfter[1] = CpuMs(ivyPid);
            hal.Tell(QStringLiteral("count"));
            ivy.Tell(QStringLiteral("count"));
        }
        watch();
        if (countedAfter && back.size() == sent.size() && halCounts.size() >= 3 && ivyCounts.size() >= 3 && !ended.isEmpty())
            break;
    }
    const qint64 last = Now();
    watch();
    crowd.reset();

    const auto echoes = [&](qint64 from, qint64 to) { return Echoes(sent, back, from, to); };
    // The last line sent after the flood whose echo took over 100 ms, or never came.
    const qint64 lastSlow = LastSlowEcho(sent, back, end, 100000000);
    const auto cpu = [](qint64 a, qint64 b, qint64 ns) { return (b - a) / (ns / 1e8); };
    const auto chat = [&](const std::vector<QStringList>& counts, size_t a, size_t b) {
        if (counts.size() <= b)
            return QStringLiteral("?");
        const int field = pages ? 4 : 3;
        return QString::number(counts[b].value(field).toLongLong() - counts[a].value(field).toLongLong());
    };
    if (pages) {
        std::printf("lobby-page-table: 240 links on 127.0.0.20-49 (8 each) paging Hal as fast as the lobby lets them for"
                    " %.0f s; Hon, seated at Hal's table through the relay, says a line there every 0.1 s from %.0f s before"
                    " them to %.0f s after\n", seconds, baseline, after);
    } else {
        std::printf("lobby-chat-table: 240 links on 127.0.0.20-49 (8 each), their own chat off, saying 200-character lobby chat"
                    " lines as fast as the lobby takes them for %.0f s; Hon, seated at Hal's table through the relay, says a line"
                    " there every 0.1 s from %.0f s before them to %.0f s after\n", seconds, baseline, after);
    }
    std::printf("  machine load (1, 5, 15 min) at the end: %s\n", qPrintable(LoadAverage()));
    lost.removeDuplicates();
    std::printf("  %s\n", lost.isEmpty() ? "nobody lost the lobby" : qPrintable(QStringLiteral("LOST the lobby: ") + lost.join(u',')));
    std::printf("  Hon's echo before the flood: %s\n", qPrintable(echoes(0, start)));
    // When the slowest echo of the flood's time left, from its start.
    qint64 slowest = 0;
    qint64 slowestAt = 0;
    for (const auto& [k, t0] : sent) {
        const auto it = back.find(k);
        if (t0 >= start && t0 < end && it != back.end() && it->second - t0 > slowest) {
            slowest = it->second - t0;
            slowestAt = t0;
        }
    }
    std::printf("  ... during it: %s (the slowest sent at %s)\n", qPrintable(echoes(start, end)), qPrintable(Since(start, slowestAt)));
    std::printf("  ... in the first second after it: %s\n", qPrintable(echoes(end, end + 1000000000LL)));
    std::printf("  ... from 1 s to %.0f s after it: %s\n", after, qPrintable(echoes(end + 1000000000LL, stop)));
    std::printf("  the last line after the flood whose echo took over 100 ms: %s\n",
                lastSlow ? qPrintable(QStringLiteral("sent %1 s after its end").arg((lastSlow - end) / 1e9, 0, 'f', 2)) : "none");
    std::printf("  unread on the lobby link, peak before / during / after the flood: Hal %.0f / %.0f / %.0f KB, Ivy %.0f / %.0f / %.0f KB\n",
                halUnread.before / 1024.0, halUnread.during / 1024.0, halUnread.after / 1024.0, ivyUnread.before / 1024.0,
                ivyUnread.during / 1024.0, ivyUnread.after / 1024.0);
    std::printf("  CPU, %% of a core before / during / after the flood: Hal %.0f / %.0f / %.0f, Ivy %.0f / %.0f / %.0f\n",
                cpu(cpuFirst[0], cpuStart[0], start - first), cpu(cpuStart[0], cpuEnd[0], end - start),
                cpu(cpuEnd[0], cpuAfter[0], stop - end), cpu(cpuFirst[1], cpuStart[1], start - first),
                cpu(cpuStart[1], cpuEnd[1], end - start), cpu(cpuEnd[1], cpuAfter[1], stop - end));
    std::printf("  %s taken from the flood's start to %.0f s after it: Hal %s, Ivy %s (about %.0f a second"
                " while it lasted); the crowd made %s lines, %s links lost\n",
                pages ? "pages" : "lobby chat lines", after, qPrintable(chat(halCounts, 1, 2)), qPrintable(chat(ivyCounts, 1, 2)),
                chat(halCounts, 1, 2).toDouble() / seconds,
                qPrintable(ended.section(u' ', 1, 1)), qPrintable(ended.section(u' ', 3, 3)));
    std::printf("  (the case took %.0f s from the first line)\n", (last - first) / 1e9);
    std::fflush(stdout);
    return true;
}

} // namespace netbench
