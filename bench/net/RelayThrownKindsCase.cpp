#include "Cases.h"
#include "NetBench.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace netbench {

namespace {

// The kinds of thrown-away lines, one target each, in the order the links take them.
struct Kind
{
    const char* what;
    const char* target;
};
constexpr Kind kKinds[] = {
    {"at a client with no relay to it (Zed, hosting nothing)", "Zed"},
    {"at a host with no relay to them (Hal)", "Hal"},
    {"at an ended game (Eve, who listed a game and withdrew it)", "Eve"},
    {"at nobody listed or logged in (Nox: answered, a lobby line each)", "Nox"},
};
constexpr int kKindCount = int(std::size(kKinds));

// Delays of the lines sent from `from` to before `to`, in ms; how many never came are counted.
struct Window
{
    Stats delays;
    int missing = 0;
};
Window Delayed(const std::map<int, qint64>& sent, const std::map<int, qint64>& back, qint64 from, qint64 to)
{
    Window w;
    for (const auto& [k, t0] : sent) {
        if (t0 < from || t0 >= to)
            continue;
        const auto it = back.find(k);
        if (it != back.end())
            w.delays.Add(it->second - t0);
        else
            ++w.missing;
    }
    return w;
}

// min / median / max of a figure over the runs.
QString Spread(std::vector<double> v, int decimals, const char* unit)
{
    if (v.empty())
        return QStringLiteral("none");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 / %2 / %3%4")
        .arg(v.front(), 0, 'f', decimals)
        .arg(v[v.size() / 2], 0, 'f', decimals)
        .arg(v.back(), 0, 'f', decimals)
        .arg(QString::fromLatin1(unit));
}

struct RunFigures
{
    double quietCpu = 0;    // of a core
    double streamCpu = 0;
    double lobbyQuiet = 0;  // medians, ms
    double lobbyStream = 0;
    double tableQuiet = 0;
    double tableStream = 0;
    double linesPerSecond[kKindCount] = {};   // what the lobby took of each kind's links
};

// One run against a fresh lobby; false when it could not be set up.
bool OneRun(const QString& self, double quiet, double seconds, int crowd, RunFigures& fig)
{
    std::unique_ptr<Child> lobby;
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby->p.processId();
    Child hal(self, {QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    Child dot(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Dot"), QStringLiteral("127.0.0.3"), QStringLiteral("Hal")});
    Child lis(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Lis"), QStringLiteral("127.0.0.4"), QString()});
    Child zed(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Zed"), QStringLiteral("127.0.0.5"), QString()});
    Child eve(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Eve"), QStringLiteral("127.0.0.6"), QString()});
    for (Child* c : {&dot, &lis, &zed, &eve}) {
        if (c->Wait({QStringLiteral("READY")}, 20000).isEmpty())
            return false;
    }
    eve.Tell(QStringLiteral("endgame"));
    if (eve.Wait({QStringLiteral("NOHOST Eve")}, 10000).isEmpty())
        return false;
    // The readers: 5 an address from 127.0.0.30 on, reading everything and saying nothing.
    const int perAddress = 5;
    Child readers(self, {QStringLiteral("crowd"), port, QStringLiteral("30"), QString::number((crowd + perAddress - 1) / perAddress),
                         QString::number(perAddress), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Cr"), QStringLiteral("idle")});
    if (readers.Wait({QStringLiteral("READY")}, 180000).isEmpty())
        return false;
    readers.Tell(QStringLiteral("go"));
    constexpr int links = 16;
    std::vector<std::unique_ptr<Child>> attack;
    for (int k = 0; k < links; ++k) {
        attack.push_back(std::make_unique<Child>(
            self, QStringList{QStringLiteral("thrower"), port, QStringLiteral("127.0.0.%1").arg(20 + k / 8), QStringLiteral("Tk%1").arg(k + 1),
                              QString::fromLatin1(kKinds[k % kKindCount].target), QString::number(seconds), QStringLiteral("unopened"),
                              QStringLiteral("31")}));
    }
    for (auto& a : attack) {
        if (a->Wait({QStringLiteral("READY")}, 40000).isEmpty())
            return false;
    }

    // Dot's table lines are numbered from 1, its lobby lines from 100,000.
    constexpr int lobbyFirst = 100000;
    std::map<int, qint64> sentTable;
    std::map<int, qint64> sentLobby;
    std::map<int, qint64> back;
    std::map<int, qint64> atLis;
    std::map<QString, qint64> gone;   // NoLine as Lis saw it
    QStringList lost;                 // honest parts that found themselves offline
    std::vector<QString> ended(attack.size());
    int next = 1;
    qint64 due = 0;
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    const auto pump = [&](bool speak) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        if (speak && now >= due) {
            due = now + 500000000LL;
            dot.Tell(QStringLiteral("game %1").arg(next));
            dot.Tell(QStringLiteral("lobby %1").arg(lobbyFirst + next));
            ++next;
        }
        for (const QString& line : dot.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                (at(line, 1) < lobbyFirst ? sentTable : sentLobby)[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")) && at(line, 1) < lobbyFirst)
                back[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("LOST ")))
                lost << QStringLiteral("Dot");
        }
        for (const QString& line : lis.Printed()) {
            if (line.startsWith(QLatin1String("R ")))
                atLis[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("GONE ")))
                gone.try_emplace(line.section(u' ', 1, 1), at(line, 2));
            else if (line.startsWith(QLatin1String("LOST ")))
                lost << QStringLiteral("Lis");
        }
        for (const QString& line : hal.Printed()) {
            if (line.startsWith(QLatin1String("OFFLINE ")))
                lost << QStringLiteral("Hal");
        }
        for (Child* c : {&zed, &eve}) {
            for (const QString& line : c->Printed()) {
                if (line.startsWith(QLatin1String("LOST ")))
                    lost << (c == &zed ? QStringLiteral("Zed") : QStringLiteral("Eve"));
            }
        }
        for (size_t k = 0; k < attack.size(); ++k) {
            for (const QString& line : attack[k]->Printed()) {
                if (line.startsWith(QLatin1String("THROWN")) || line.startsWith(QLatin1String("LOST")))
                    ended[k] = line;
            }
        }
    };

    // Everyone in, nothing thrown: what the lobby spends on the honest lines beside the readers.
    const qint64 quietStart = Now();
    const qint64 quietCpu0 = CpuMs(lobbyPid);
    while (Now() < quietStart + qint64(quiet * 1e9))
        pump(true);
    const qint64 quietEnd = Now();
    fig.quietCpu = double(CpuMs(lobbyPid) - quietCpu0) / (double(quietEnd - quietStart) / 1e6);

    for (auto& a : attack)
        a->Tell(QStringLiteral("go"));
    const qint64 start = EarliestGo(attack, 30000);
    if (!start)
        return false;
    const qint64 cpu0 = CpuMs(lobbyPid);
    const qint64 cpuFrom = Now();
    const qint64 floodEnd = start + qint64(seconds * 1e9);
    while (Now() < floodEnd)
        pump(true);
    fig.streamCpu = double(CpuMs(lobbyPid) - cpu0) / (double(Now() - cpuFrom) / 1e6);
    // The last honest lines, and what the links report.
    const qint64 giveUp = Now() + 15000000000LL;
    while (Now() < giveUp) {
        pump(false);
        const bool reported = std::all_of(ended.begin(), ended.end(), [](const QString& e) { return !e.isEmpty(); });
        const bool honestIn = back.size() == sentTable.size() && std::all_of(sentLobby.begin(), sentLobby.end(), [&](const auto& s) {
                                  return atLis.count(s.first) > 0;
                              });
        if (reported && (honestIn || !lost.isEmpty()))
            break;
    }

    const Window lq = Delayed(sentLobby, atLis, quietStart, quietEnd);
    const Window ls = Delayed(sentLobby, atLis, start, floodEnd);
    const Window tq = Delayed(sentTable, back, quietStart, quietEnd);
    const Window ts = Delayed(sentTable, back, start, floodEnd);
    fig.lobbyQuiet = lq.delays.Median() / 1000;
    fig.lobbyStream = ls.delays.Median() / 1000;
    fig.tableQuiet = tq.delays.Median() / 1000;
    fig.tableStream = ts.delays.Median() / 1000;
    double read[kKindCount] = {};
    int lostLinks = 0;
    for (size_t k = 0; k < ended.size(); ++k) {
        const QStringList f = ended[k].split(u' ');
        if (f[0] != QLatin1String("THROWN")) {
            ++lostLinks;
            continue;
        }
        const double took = f.value(1).toDouble() - std::max(0.0, f.value(2).toDouble()) - std::max(0.0, f.value(3).toDouble());
        read[k % kKindCount] += took / f.value(4).toDouble();
    }
    for (int i = 0; i < kKindCount; ++i)
        fig.linesPerSecond[i] = read[i] / seconds;
    int readersGone = 0;
    int linksGone = 0;
    QStringList honestGone;
    for (const auto& [who, t] : gone) {
        if (who.startsWith(QLatin1String("Cr")))
            ++readersGone;
        else if (who.startsWith(QLatin1String("Tk")))
            ++linksGone;
        else
            honestGone << who;
    }
    honestGone += lost;
    honestGone.removeDuplicates();
    std::printf("  lobby CPU: %.3f of a core with everyone in and nothing thrown (%.0f s), %.3f while the links stream (%.0f s);"
                " dropped: %s, %d of %d readers, %d of %d links (%d did not report)\n",
                fig.quietCpu, quiet, fig.streamCpu, seconds, honestGone.isEmpty() ? "nobody honest" : qPrintable(honestGone.join(u',')),
                readersGone, crowd, linksGone, links, lostLinks);
    std::printf("    Dot's lobby chat line at Lis, nothing thrown: %s%s; streaming: %s%s\n", qPrintable(lq.delays.Ms()),
                lq.missing ? qPrintable(QStringLiteral(" (%1 never came)").arg(lq.missing)) : "", qPrintable(ls.delays.Ms()),
                ls.missing ? qPrintable(QStringLiteral(" (%1 never came)").arg(ls.missing)) : "");
    std::printf("    Dot's line at Hal's table back through the relay, nothing thrown: %s%s; streaming: %s%s\n", qPrintable(tq.delays.Ms()),
                tq.missing ? qPrintable(QStringLiteral(" (%1 never came back)").arg(tq.missing)) : "", qPrintable(ts.delays.Ms()),
                ts.missing ? qPrintable(QStringLiteral(" (%1 never came back)").arg(ts.missing)) : "");
    std::printf("    lines the lobby took and threw away, a second, the 4 links of each kind together:");
    for (int i = 0; i < kKindCount; ++i)
        std::printf(" %s %.0f%s", kKinds[i].target, fig.linesPerSecond[i], i + 1 < kKindCount ? "," : "\n");
    std::fflush(stdout);
    return true;
}

} // namespace

// relay-thrown-kinds: 16 links on 127.0.0.20-21 (8 each) stream 31-character game lines that the
// lobby throws away as fast as their sockets take them, four links of each kind (kKinds): at Zed,
// a client hosting nothing; at Hal, the program hosting online with its table shown, none of them
// with a relay to it; at Eve, who listed a game and withdrew it; at Nox, a name nobody has. Beside
// them `crowd` clients on 127.0.0.30 on (5 an address) logged in, reading and saying nothing, Dot
// seated at Hal's table through the relay, Lis and Zed reading. Every 0.5 s Dot says a line at
// the table (until it comes back to Dot through Hal) and one in the lobby chat (until Lis takes
// it): for `quiet` s with everyone in and nothing thrown, then for the `seconds` the links stream.
// Each of `runs` runs against a fresh lobby; the lobby's CPU in either phase, as a fraction of a
// core, and the honest delays, then min / median / max over the runs.
bool RelayThrownKindsCase(const QString& self, double seconds, int runs)
{
    const double quiet = 10;
    const int crowd = 230;
    std::printf("relay-thrown-kinds: 16 links on 127.0.0.20-21 (8 each) streaming 31-character game lines that the lobby throws away, as"
                " fast as their sockets take them, for %.0f s, four of each kind:",
                seconds);
    for (int i = 0; i < kKindCount; ++i)
        std::printf(" %s%s", kKinds[i].what, i + 1 < kKindCount ? ";" : "");
    std::printf("; beside %d lobby clients on 127.0.0.30-%d (5 each) logged in, reading and saying nothing, and Hal, Dot (seated at"
                " Hal's table through the relay), Lis; %d runs, each against a fresh lobby\n",
                crowd, 30 + (crowd + 4) / 5 - 1, runs);
    std::vector<RunFigures> all;
    for (int r = 1; r <= runs; ++r) {
        std::printf(" run %d:\n", r);
        std::fflush(stdout);
        RunFigures fig;
        if (!OneRun(self, quiet, seconds, crowd, fig))
            return false;
        all.push_back(fig);
    }
    const auto over = [&all](double RunFigures::*field) {
        std::vector<double> v;
        for (const RunFigures& f : all)
            v.push_back(f.*field);
        return v;
    };
    std::printf("relay-thrown-kinds over %d runs (min / median / max): the lobby at %s of a core while the links stream (goal: under 0.25),"
                " %s with nothing thrown; Dot's lobby line at Lis, the median of each run: %s streaming, %s with nothing thrown; its"
                " table line back through Hal: %s streaming, %s with nothing thrown\n",
                runs, qPrintable(Spread(over(&RunFigures::streamCpu), 3, "")), qPrintable(Spread(over(&RunFigures::quietCpu), 3, "")),
                qPrintable(Spread(over(&RunFigures::lobbyStream), 1, " ms")), qPrintable(Spread(over(&RunFigures::lobbyQuiet), 1, " ms")),
                qPrintable(Spread(over(&RunFigures::tableStream), 1, " ms")), qPrintable(Spread(over(&RunFigures::tableQuiet), 1, " ms")));
    std::fflush(stdout);
    return true;
}

} // namespace netbench
