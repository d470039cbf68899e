#include "NetBench.h"
#include "Cases.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <signal.h>
#include <unistd.h>

namespace netbench {

// A flood at the stand-in lobby (the lobby program players run, a process of its own) with the
// program itself online there as a player has it: does the program stay online, and what does an
// honest player wait meanwhile. The honest lines go every half second while the flood lasts; then
// the case waits up to a minute for those still on their way.
//   lobby-page-host   Flo pages the hosting program Hal; Dot's lobby chat line until Hal takes it,
//                     and back to Dot
//   lobby-chat-host   Flo streams lobby chat; the same
//   lobby-chat-idle   the same with Ivy, online and not hosting
//   relay-hold        Hal stops (SIGSTOP: nothing more is read) while its relayed player Dot
//                     streams game lines; Dot's lobby chat line until Lis in the lobby gets it
//   relay-chat        Flo, seated at Hal's table through the relay, streams chat there; Dot's chat
//                     line at the same table, relayed too, until it comes back to Dot
bool LobbyFloodCase(const QString& self, const QString& kind, double seconds, int flooders)
{
    const bool hosting = kind != QLatin1String("lobby-chat-idle");
    const bool hold = kind == QLatin1String("relay-hold");
    const bool atTable = kind == QLatin1String("relay-chat");
    const QString victim = hosting ? QStringLiteral("Hal") : QStringLiteral("Ivy");
    Child lobby(QStringLiteral(QUILLORY_LOBBY), {QStringLiteral("--port"), QStringLiteral("0")});
    lobby.takesCommands = false;
    const QString port = lobby.Wait({QStringLiteral("quillory-lobby:")}, 10000).section(u':', -1);
    if (port.isEmpty())
        return false;
    Child program(self, {QStringLiteral("online"), port, victim, hosting ? QStringLiteral("host") : QStringLiteral("idle")});
    if (program.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    // A stopped program goes on again whatever happens, so that it can be told to quit.
    struct Resume
    {
        pid_t pid = 0;
        ~Resume()
        {
            if (pid)
                ::kill(pid, SIGCONT);
        }
    } resume;
    // relay-hold: Dot is the one held, Lis the one waiting for its line.
    Child honest(self, {QStringLiteral("lobbyist"), port, hold ? QStringLiteral("Lis") : QStringLiteral("Dot"),
                        QStringLiteral("127.0.0.3"), atTable ? victim : QString()});
    if (honest.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;
    const qint64 programPid = program.p.processId();
    const qint64 lobbyPid = lobby.p.processId();

    const QString floodKind = kind == QLatin1String("lobby-page-host") ? QStringLiteral("pages")
                              : kind.startsWith(QLatin1String("lobby-chat")) ? QStringLiteral("lobby-chat")
                              : hold ? QStringLiteral("relay-hold") : QStringLiteral("relay");
    if (hold)
        flooders = 1;
    std::vector<std::unique_ptr<Child>> flood;
    QStringList names;
    for (int k = 0; k < flooders; ++k) {
        names << (hold            ? QStringLiteral("Dot")
                  : flooders == 1 ? QStringLiteral("Flo")
                                  : QStringLiteral("Flo%1").arg(k + 1));
        // Each from an address of its own: the lobby takes at most 8 connections from one.
        flood.push_back(std::make_unique<Child>(
            self, QStringList{QStringLiteral("flooder"), floodKind, port, QString::number(seconds), QStringLiteral("0"),
                              QStringLiteral("127.0.0.%1").arg(20 + k), names.back(), victim}));
    }
    // Relayed flooders all seated before any of them starts.
    if (floodKind.startsWith(QLatin1String("relay"))) {
        for (auto& f : flood) {
            if (f->Wait({QStringLiteral("JOINED")}, 20000).isEmpty())
                return false;
        }
        if (hold) {
            resume.pid = pid_t(programPid);
            ::kill(resume.pid, SIGSTOP);
        }
        for (auto& f : flood)
            f->Tell(QStringLiteral("go"));
    }
    const qint64 start = EarliestGo(flood, 30000);
    if (!start)
        return false;
    // From here: what the flood costs, not the joins before it.
    const long programBefore = RssKb(programPid);
    const long lobbyBefore = RssKb(lobbyPid);
    long programPeak = programBefore;
    long lobbyPeak = lobbyBefore;

    std::map<int, qint64> sent;      // honest line: when it left
    std::map<int, qint64> reached;   // at the program (lobby floods) or at Lis (relay-hold)
    std::map<int, qint64> back;      // back at its sender
    qint64 dropped = 0;              // the lobby's "NoLine" of the program, as Dot or Lis saw it
    qint64 withdrawn = 0;            // its "NoHost"
    qint64 noticed = 0;              // the program's own loss of the lobby
    qint64 honestLost = 0;           // Dot's or Lis's own
    QStringList othersGone;
    std::vector<QString> ended(flood.size());
    const qint64 floodEnd = start + qint64(seconds * 1e9);
    const qint64 giveUp = floodEnd + 60000000000LL;
    qint64 nextSample = 0;
    int next = 1;
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    const auto take = [&](const QString& line, std::map<int, qint64>& into) {
        into[line.section(u' ', 1, 1).toInt()] = at(line, 2);
    };
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(5000);
        const qint64 now = Now();
        if (!hold && now < floodEnd && now >= start + next * 500000000LL) {
            honest.Tell((atTable ? QStringLiteral("game %1") : QStringLiteral("lobby %1")).arg(next));
            ++next;
        }
        if (now >= nextSample) {
            nextSample = now + 100000000;
            programPeak = std::max(programPeak, RssKb(programPid));
            lobbyPeak = std::max(lobbyPeak, RssKb(lobbyPid));
        }
        for (const QString& line : honest.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                take(line, sent);
            else if (line.startsWith(QLatin1String("E ")))
                take(line, back);
            else if (line.startsWith(QLatin1String("R ")))
                take(line, reached);
            else if (line.startsWith(QLatin1String("GONE ")) && line.section(u' ', 1, 1) == victim)
                dropped = dropped ? dropped : at(line, 2);
            else if (line.startsWith(QLatin1String("NOHOST ")) && line.section(u' ', 1, 1) == victim)
                withdrawn = withdrawn ? withdrawn : at(line, 2);
            else if (line.startsWith(QLatin1String("GONE ")))
                othersGone << line.section(u' ', 1, 1);
            else if (line.startsWith(QLatin1String("LOST ")))
                honestLost = at(line, 1);
        }
        for (const QString& line : program.Printed()) {
            if (line.startsWith(QLatin1String("R ")))
                take(line, reached);
            else if (line.startsWith(QLatin1String("OFFLINE ")))
                noticed = noticed ? noticed : at(line, 1);
        }
        for (size_t k = 0; k < flood.size(); ++k) {
            for (const QString& line : flood[k]->Printed()) {
                if (line.startsWith(QLatin1String("S ")))
                    take(line, sent);
                else if (line.startsWith(QLatin1String("SENT")) || line.startsWith(QLatin1String("LOST")))
                    ended[k] = line;
            }
        }
        // Done once the flood is over and every honest line is in, or can no longer come. A program
        // the lobby dropped still takes what reached it before, until it finds itself offline.
        const bool over =
            now >= floodEnd && std::all_of(ended.begin(), ended.end(), [](const QString& e) { return !e.isEmpty(); });
        const bool heldGone = hold && othersGone.contains(QStringLiteral("Dot"));
        const bool reachedAll = reached.size() == sent.size() || honestLost || heldGone || (!hold && noticed);
        const bool backAll = back.size() == sent.size() || honestLost || (atTable && (dropped || noticed));
        if (over && (hold ? reachedAll : atTable ? backAll : reachedAll && backAll))
            break;
    }
    const qint64 end = Now();

    const auto since = [start](qint64 t) { return QStringLiteral("%1 s").arg((t - start) / 1e9, 0, 'f', 2); };
    const auto delays = [&](const std::map<int, qint64>& arrivals, qint64 from = 0) {
        Stats d;
        int missing = 0;
        qint64 first = 0;
        qint64 last = 0;
        std::map<int, qint64> counted;
        for (const auto& [k, t0] : sent) {
            if (t0 < from)
                continue;
            counted[k] = t0;
            const auto it = arrivals.find(k);
            if (it != arrivals.end()) {
                d.Add(it->second - t0);
            } else {
                ++missing;
                first = first ? std::min(first, t0) : t0;
                last = std::max(last, t0);
            }
        }
        QString text = d.Ms();
        if (missing)
            text += QStringLiteral("; %1 of %2 never arrived (they had waited %3-%4 s by the end)")
                        .arg(missing)
                        .arg(counted.size())
                        .arg((end - last) / 1e9, 0, 'f', 1)
                        .arg((end - first) / 1e9, 0, 'f', 1);
        return text;
    };
    const QString who = names.join(QStringLiteral(", "));
    const QString flow = floodKind == QLatin1String("pages")        ? who + QStringLiteral(" paging ") + victim
                         : floodKind == QLatin1String("lobby-chat") ? who + QStringLiteral(" streaming lobby chat")
                         : hold ? victim + QStringLiteral(" stopped, its relayed player Dot streaming game lines to it")
                                : who + QStringLiteral(", relayed to ") + victim + QStringLiteral("'s table, streaming chat there");
    std::printf("%s: %s for %.0f s (times from its start)\n", qPrintable(kind), qPrintable(flow), seconds);
    std::printf("  %s (%s): ", qPrintable(victim), hosting ? "hosting online, table shown" : "online, not hosting");
    if (dropped || noticed) {
        std::printf("DROPPED by the lobby at %s (NoLine%s to the others), found itself offline %s\n",
                    dropped ? qPrintable(since(dropped)) : "?", withdrawn ? " and NoHost" : "",
                    qPrintable((noticed ? QStringLiteral("at ") : QStringLiteral("not by "))
                               + since(noticed ? noticed : end)));
    } else {
        std::printf("stayed online\n");
    }
    for (size_t k = 0; k < flood.size(); ++k) {
        const QString& e = ended[k];
        const QString mb = QString::number(e.section(u' ', 1).toDouble() / 1e6, 'f', 1);
        std::printf("  %s %s\n", qPrintable(names[k]),
                    e.startsWith(QLatin1String("SENT")) ? qPrintable(QStringLiteral("streamed %1 MB, still connected").arg(mb))
                    : e.isEmpty()                       ? "did not finish"
                                                        : "was dropped");
    }
    if (!othersGone.isEmpty())
        std::printf("  also gone from the lobby: %s\n", qPrintable(othersGone.join(QStringLiteral(", "))));
    if (honestLost)
        std::printf("  %s lost its own link at %s\n", hold ? "Lis" : "Dot", qPrintable(since(honestLost)));
    if (hold) {
        std::printf("  Dot's lobby chat line, every 0.5 s while it streams, until Lis in the lobby gets it: %s\n",
                    qPrintable(delays(reached)));
        // The lobby closes a host that takes nothing for 3 s with lines waiting, so Dot was held
        // for that long at most before the drop.
        if (dropped)
            std::printf("  of them, the lines sent while Dot was held (from 3 s before the drop on): %s\n",
                        qPrintable(delays(reached, dropped - 3000000000LL)));
    } else if (atTable) {
        std::printf("  Dot's chat line at the table (relayed), every 0.5 s, back to Dot from %s: %s\n", qPrintable(victim),
                    qPrintable(delays(back)));
    } else {
        std::printf("  Dot's lobby chat line, every 0.5 s, until %s takes it: %s\n", qPrintable(victim),
                    qPrintable(delays(reached)));
        std::printf("  the same line back to Dot: %s\n", qPrintable(delays(back)));
    }
    std::printf("  growth: lobby %.1f MB (from %.1f MB), %s %.1f MB (from %.1f MB)\n", (lobbyPeak - lobbyBefore) / 1024.0,
                lobbyBefore / 1024.0, qPrintable(victim), (programPeak - programBefore) / 1024.0, programBefore / 1024.0);
    std::fflush(stdout);
    return true;
}

} // namespace netbench
