/*
 * Runs one benchmark case named by `kind`. It starts a lobby, Hal as host, Dot seated at Hal's
 * table, the joiners Ray and Dix, and the crowd processes that `kind` selects, plus Sam and Rex in
 * the wide cases, and waits for each of them to print READY. It then drives them all from one 2 ms
 * polling loop that sends chat lines, schedules join tries and Rex's cycles, and parses what each
 * child prints into maps and the Try and Cycle records those lambdas share. At `stopAt` the crowd
 * is told to stop and counters are sampled. The loop ends once every try, cycle and line has an
 * answer, or at `giveUp`. Afterwards it prints a report whose times are relative to the crowd's
 * start.
 */
#include "Cases.h"
#include "support/LoopbackAddresses.h"
#include "NetBench.h"

#include <cstdio>
#include <map>

namespace netbench {

// relay-names: Hal, the program hosting online with its table shown, Dot seated at its table
// through the lobby's relay saying a line there every 0.25 s (its echo: the line back at Dot
// through Hal). 16 lobby clients on 127.0.0.20-21 (8 each, the lobby's limit for one address),
// each with a name of its own, ask Hal for a seat through the relay once and again whenever Hal
// ends the bridge, for `seconds`, then stop asking. Every 8 s an honest player tries to join,
// Ray through the relay (logged in from 127.0.0.5), 4 s later Dix directly to Hal's port (from
// 127.0.0.6), each leaving again once seated; the tries go on for 2 more of each once the
// askers' last bridges have ended. Each try's outcome and the time to its seat, Dot's echo, Hal's
// bridges.
// The room cases put others at Hal's door in the askers' stead: room-names-16 16 lobby names on
// 16 addresses (127.0.0.20-35, one each); room-v4-16 and room-v4-64 16 or 64 addresses
// (127.0.3.1 on) each keeping one connection to Hal's port waiting, saying nothing, another
// opened as soon as Hal closes one; room-v6-16 and room-v6-64 the same from addresses of one IPv6
// /64 (fd00:5:6:7::1001 on, to fd00:5:6:7::1), added to the loopback interface for the case and
// removed after.
// The door cases, with Ray and Dix `delay` ms away (each answers every line of its join so late):
// room-churn-v6-48 300 addresses of one IPv6 /48, each in a /64 of its own (fd00:0:1:<k>::1,
// added to the loopback interface as above), and room-churn-v4-300 300 IPv4 addresses in 300 /24s
// (127.10.0.1 to 127.12.99.1), each churning one connection at Hal's port as fast as it can (the
// door role: another the moment Hal closes one, a connect unanswered for 0.2 s made again);
// room-burst-1000 1,000 connections at once every 4 s, one from each of 1,000 addresses
// (127.20.0.1 to 127.23.249.1), each open until Hal closes it. There the tries come every 4.5 s,
// in turn through the relay and directly, so that they meet every moment of the 4 s beat. Also
// Hal's CPU while the crowd is at its door and the machine's load.
// Two more door cases seat Sam beside Dot, directly (from 127.0.0.7), both saying a line every
// 0.5 s from 10 s before the crowd comes, so that the echo without a crowd is measured in the same
// run; and Rex (from 127.0.0.8) sits down directly between the honest tries, drops its connection
// and joins again at once: room-churn-v6-48x3 the /48's 300 addresses split over three crowd
// processes, room-churn-v4-3000 3,000 IPv4 addresses in 3,000 /24s (127.10.0.1 to 127.39.99.1).
bool RelayNamesCase(const QString& self, double seconds, const QString& kind, int delay)
{
    // Prefix match, so this covers room-v4-16/64 and room-v6-16/64 but not the room-churn kinds.
    const bool holders = kind.startsWith(QLatin1String("room-v"));
    // Both churn kinds and the burst kind send the crowd through the "door" command below.
    const bool door = kind.startsWith(QLatin1String("room-churn")) || kind.startsWith(QLatin1String("room-burst"));
    const bool burst = kind.startsWith(QLatin1String("room-burst"));
    const bool x3 = kind == QLatin1String("room-churn-v6-48x3");
    // Sam, Rex and the baseline without a crowd.
    const bool wide = x3 || kind == QLatin1String("room-churn-v4-3000");
    // Matches room-v6-16/64 and, by prefix, both room-churn-v6-48 and room-churn-v6-48x3. The
    // churn-v4 kinds stay on IPv4.
    const bool v6 = kind.startsWith(QLatin1String("room-v6")) || kind.startsWith(QLatin1String("room-churn-v6-48"));
    // Used only for the holders kinds. Only a kind ending in -64 gets 64; every other kind counts
    // as 16.
    const int crowd = kind.endsWith(QLatin1String("-64")) ? 64 : 16;
    QStringList sources;
    // Runs only for holders. The number is inserted as decimal text, so k=1 gives fd00:5:6:7::1001
    // and k=16 gives fd00:5:6:7::1016.
    for (int k = 1; holders && k <= crowd; ++k)
        sources << (v6 ? QStringLiteral("fd00:5:6:7::%1").arg(1000 + k) : QStringLiteral("127.0.3.%1").arg(k));
    // Here k is formatted in base 16, so k=300 gives fd00:0:1:12c::1. That matches the range
    // printed in the report.
    if (kind.startsWith(QLatin1String("room-churn-v6-48"))) {
        for (int k = 1; k <= 300; ++k)
            sources << QStringLiteral("fd00:0:1:%1::1").arg(k, 0, 16);
    } else if (kind == QLatin1String("room-churn-v4-300")) {
        for (int k = 0; k < 300; ++k)
            sources << QStringLiteral("127.%1.%2.1").arg(10 + k / 100).arg(k % 100);
    } else if (kind == QLatin1String("room-churn-v4-3000")) {
        // Same formula over 3,000: k=2999 gives 127.39.99.1.
        for (int k = 0; k < 3000; ++k)
            sources << QStringLiteral("127.%1.%2.1").arg(10 + k / 100).arg(k % 100);
    } else if (burst) {
        // 250 addresses per second octet: k=999 gives 127.23.249.1.
        for (int k = 0; k < 1000; ++k)
            sources << QStringLiteral("127.%1.%2.1").arg(20 + k / 250).arg(k % 250);
    }
    // The address the crowd connects to. In the IPv6 cases it lies in the holders' /64, so it has
    // to be added along with the sources.
    const QString target = v6 ? QStringLiteral("fd00:5:6:7::1") : QStringLiteral("127.0.0.1");
    std::unique_ptr<testsupport::LoopbackAddresses> added;
    if (v6) {
        // The target is added too, so Hal's IPv6 address exists. The object stays alive until the
        // function returns.
        added = std::make_unique<testsupport::LoopbackAddresses>(QStringList{target} + sources);
        // If the addresses cannot be added, the case reports why and fails before any process is
        // started.
        if (!added->ok) {
            std::printf("%s: IPv6 addresses could not be made here (%s)\n", qPrintable(kind), qPrintable(added->why));
            return false;
        }
    }
    std::unique_ptr<Child> lobby;
    // An empty port means the lobby did not come up, so nothing else is started.
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    // BENCH_HAL_NOFILE=N: Hal under an open-files limit of N, soft and hard, as on a host that
    // allows no more (prlimit runs it in its own process, so its id is still Hal's).
    QString halProgram = self;
    QStringList halArgs{QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")};
    // An unset or empty variable leaves Hal started as `self` directly.
    if (const QByteArray files = qgetenv("BENCH_HAL_NOFILE"); !files.isEmpty()) {
        // The prepends run in reverse, so the final command is `prlimit --nofile=N:N self online
        // <port> Hal host`.
        halArgs.prepend(self);
        halArgs.prepend(QStringLiteral("--nofile=%1:%1").arg(QString::fromLatin1(files)));
        halProgram = QStringLiteral("prlimit");
        std::printf("%s: Hal under an open-files limit of %s\n", qPrintable(kind), files.constData());
    }
    Child hal(halProgram, halArgs);
    // Waits up to 30 s for Hal's ONLINE line. An empty result is treated as failure.
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    const qint64 halPid = hal.p.processId();
    // The port is looked up from Hal's pid. A value of zero or less means none was found, and the
    // direct joins could not be made.
    const int halPort = ListeningPort(halPid);
    if (halPort <= 0)
        return false;
    Child dot(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Dot"), QStringLiteral("127.0.0.3"), QStringLiteral("Hal")});
    // Ray and Dix differ in their sixth argument: Ray gets "0" and joins through the relay, while
    // Dix gets Hal's port and joins directly. Both receive the same `delay`.
    Child ray(self, {QStringLiteral("joiner"), port, QStringLiteral("Ray"), QStringLiteral("127.0.0.5"), QStringLiteral("Hal"),
                     QStringLiteral("0"), QString::number(delay)});
    Child dix(self, {QStringLiteral("joiner"), port, QStringLiteral("Dix"), QStringLiteral("127.0.0.6"), QStringLiteral("Hal"),
                     QString::number(halPort), QString::number(delay)});
    // One argument list for every door kind. Only the mode word differs between burst and churn.
    const QStringList doorArgs{QStringLiteral("door"), QString::number(halPort), target,
                               burst ? QStringLiteral("burst") : QStringLiteral("churn"), QStringLiteral("4")};
    // Chooses the crowd's command. Door kinds use the door arguments, holders hold connections at
    // Hal's port, and the two asker variants go through the lobby. room-names-16 passes 16 and 1
    // where the default passes 2 and 8, which fits 16 addresses with one client each versus 2
    // addresses with eight each.
    const QStringList takers = door ? doorArgs + sources
                               : holders ? QStringList{QStringLiteral("holders"), QString::number(halPort), target} + sources
                               : kind == QLatin1String("room-names-16")
                                   ? QStringList{QStringLiteral("askers"), port, QStringLiteral("20"), QStringLiteral("16"),
                                                 QStringLiteral("1"), QStringLiteral("Hal"), QStringLiteral("Asker")}
                                   : QStringList{QStringLiteral("askers"), port, QStringLiteral("20"), QStringLiteral("2"),
                                                 QStringLiteral("8"), QStringLiteral("Hal"), QStringLiteral("Asker")};
    // The crowd's processes; room-churn-v6-48x3 deals the addresses out over three.
    std::vector<std::unique_ptr<Child>> crowds;
    if (x3) {
        // Deals the sources round-robin: process p takes indexes p, p+3, p+6 and so on. With 300
        // sources each process gets 100.
        for (int p = 0; p < 3; ++p) {
            QStringList part;
            for (int k = p; k < sources.size(); k += 3)
                part << sources[k];
            crowds.push_back(std::make_unique<Child>(self, doorArgs + part));
        }
    } else {
        crowds.push_back(std::make_unique<Child>(self, takers));
    }
    std::unique_ptr<Child> sam;
    std::unique_ptr<Child> rex;
    // Sam and Rex exist only in the wide kinds. Rex alone gets the "rejoin" argument.
    if (wide) {
        sam = std::make_unique<Child>(self, QStringList{QStringLiteral("sitter"), QString::number(halPort), QStringLiteral("Sam"),
                                                        QStringLiteral("127.0.0.7")});
        rex = std::make_unique<Child>(self, QStringList{QStringLiteral("sitter"), QString::number(halPort), QStringLiteral("Rex"),
                                                        QStringLiteral("127.0.0.8"), QStringLiteral("rejoin")});
    }
    // Every participant that must report READY before the crowd is told to go. Any one missing its
    // 30 s wait fails the case.
    std::vector<Child*> parts{&dot, &ray, &dix};
    for (auto& c : crowds)
        parts.push_back(c.get());
    if (wide)
        parts.insert(parts.end(), {sam.get(), rex.get()});
    for (Child* c : parts) {
        if (c->Wait({QStringLiteral("READY")}, 30000).isEmpty())
            return false;
    }
    // Hal's resident memory before the crowd, used as the idle baseline for the peak reported
    // later.
    const long rssStart = RssKb(halPid);
    QStringList bridges;
    // Hal answers with "BRIDGES <bridges> <players> ..."; fields 1 and 2 are kept.
    hal.Tell(QStringLiteral("bridges"));
    const QString first = hal.Wait({QStringLiteral("BRIDGES ")}, 10000);
    if (!first.isEmpty())
        bridges << QStringLiteral("%1 bridges, %2 players joined at the start").arg(first.section(u' ', 1, 1), first.section(u' ', 2, 2));
    // The seated players' lines, Dot's and Sam's, one every `step` from `chatFrom` on.
    constexpr qint64 s = 1000000000LL;
    // Wide kinds chat every 0.5 s, the others every 0.25 s.
    const qint64 step = wide ? s / 2 : s / 4;
    // Keyed by line number, with nanosecond times from the S (sent) and E (echo) lines. A repeated
    // number overwrites its entry.
    std::map<int, qint64> sent;
    std::map<int, qint64> back;
    std::map<int, qint64> samSent;
    std::map<int, qint64> samBack;
    // These four hold the first time each event was seen. Zero means not yet.
    qint64 halOffline = 0;
    qint64 halGone = 0;
    qint64 dotLost = 0;
    qint64 samLost = 0;
    // A single counter shared by Dot and Sam, so both send line n at the same moment.
    int next = 1;
    // Parses space-separated field `field` as a number. A missing or non-numeric field gives 0.
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    const auto say = [&](qint64 now, qint64 from, qint64 until) {
        if (now < until && now >= from + next * step) {
            dot.Tell(QStringLiteral("game %1").arg(next));
            if (sam)
                sam->Tell(QStringLiteral("game %1").arg(next));
            ++next;
        }
    };
    // Drains each child's new output and keeps only lines of known kinds.
    const auto hear = [&] {
        for (const QString& line : dot.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                sent[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")))
                back[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("LOST ")))
                dotLost = dotLost ? dotLost : at(line, 1);
            else if (line.startsWith(QLatin1String("GONE Hal ")))
                halGone = halGone ? halGone : at(line, 2);
        }
        // Sam is absent outside the wide kinds, so only Dot is read.
        if (!sam)
            return;
        for (const QString& line : sam->Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                samSent[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")))
                samBack[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("LOST ")))
                samLost = samLost ? samLost : at(line, 1);
        }
    };
    // The baseline: 10 s of the seated players' lines before any crowd.
    const qint64 baseFrom = Now();
    // Outside the wide kinds baseTo equals baseFrom, so the baseline loop never runs.
    const qint64 baseTo = baseFrom + (wide ? 10 * s : 0);
    while (Now() < baseTo) {
        // Lets the children's output be delivered. The 2 ms sleep sets how finely lines and tries
        // are timed.
        QCoreApplication::processEvents();
        ::usleep(2000);
        say(Now(), baseFrom, baseTo);
        hear();
    }
    for (auto& c : crowds)
        c->Tell(QStringLiteral("go"));
    // The load average is sampled right after go, before the crowd has had time to build up.
    const QString load = LoadAverage();
    // All later reports count from the earliest go the crowd processes report within 10 s. Zero
    // means none reported, and the case fails.
    const qint64 start = EarliestGo(crowds, 10000);
    if (start == 0)
        return false;
    // In wide kinds the numbering carries on from the baseline, so the schedule keeps baseFrom as
    // its origin. Using start would push line n to start + n*step and leave a gap of about 10 s in
    // the chat.
    const qint64 chatFrom = wide ? baseFrom : start;
    const qint64 halCpuStart = CpuMs(halPid);
    // Sums CPU time in ms over all crowd processes, so the three-process kind is measured the same
    // way as one.
    const auto crowdCpu = [&] {
        qint64 ms = 0;
        for (auto& c : crowds)
            ms += CpuMs(c->p.processId());
        return ms;
    };
    const qint64 crowdCpuStart = crowdCpu();
    // Kernel TCP counters, read now and again at stop. Only their differences are reported.
    const QList<QByteArray> counters{"ListenOverflows", "ListenDrops", "SyncookiesSent"};
    std::vector<qint64> countersStart;
    std::vector<qint64> countersStop;
    for (const QByteArray& c : counters)
        countersStart.push_back(TcpCounter(c));
    qint64 halCpuStop = 0;
    qint64 crowdCpuStop = 0;
    qint64 stoppedAt = 0;
    const qint64 stopAt = start + qint64(seconds * 1e9);
    // The askers' bridges end within Hal's 6 s deadline for identifying after the last request.
    const qint64 quietFrom = stopAt + 7 * s;
    // A join try: its route, its scheduled time, and whether it belongs to the quiet phase. The
    // inherited fields are filled by Read from the joiner's lines.
    struct Try : JoinTimes
    {
        Try(bool r, qint64 t, bool a) : relay(r), at(t), after(a) {}
        bool relay;
        qint64 at;
        bool after;
    };
    std::vector<Try> tries;
    // Burst kinds try from 0.25 s and every 4.5 s. The others try from 2 s and every 4 s.
    const qint64 firstTry = burst ? s / 4 : 2 * s;
    const qint64 apart = burst ? 9 * s / 2 : 4 * s;
    // Relay and direct tries alternate `apart` apart. With 30 s and no burst, relay tries come at
    // 2, 10, 18 and 26 s and direct tries at 6, 14 and 22 s. The direct try at 30 s is dropped
    // because it is not before stopAt.
    for (qint64 t = start + firstTry; t < stopAt; t += 2 * apart) {
        tries.emplace_back(true, t, false);
        if (t + apart < stopAt)
            tries.emplace_back(false, t + apart, false);
    }
    // Two more pairs in the quiet phase, at quietFrom, +4, +8 and +12 s. They are appended in time
    // order, and a try's vector index is the number it is told.
    for (int k = 0; k < 2; ++k) {
        tries.emplace_back(true, quietFrom + k * 8 * s, true);
        tries.emplace_back(false, quietFrom + k * 8 * s + 4 * s, true);
    }
    // Rex's cycles fall between the honest tries, 1.5 and 2.75 s after each: the free seat is
    // the one they share, so a cycle is skipped while a try or the cycle before is not over.
    struct Cycle
    {
        // Rex's cycle times: first join (J0), drop (T), seated again (J) or failed (F with
        // reason). A cycle is over once skipped, seated or failed.
        Cycle(qint64 t, bool a) : at(t), after(a) {}
        qint64 at;
        bool after;
        qint64 first = 0;
        qint64 dropped = 0;
        qint64 seated = 0;
        qint64 failed = 0;
        bool skipped = false;
        QString why;
        bool Over() const { return skipped || seated || failed; }
    };
    std::vector<Cycle> cycles;
    for (const Try& t : tries) {
        // Each try gets cycles at +1.5 s and +2.75 s. Crowd-phase cycles are kept only if they
        // fall before stopAt; quiet-phase cycles are always kept. Tries in wide kinds are 4 s
        // apart, so the list stays in time order, which the index walk below relies on.
        for (const qint64 d : {3 * s / 2, 11 * s / 4}) {
            if (wide && (t.after || t.at + d < stopAt))
                cycles.emplace_back(t.at + d, t.after);
        }
    }
    size_t nextCycle = 0;
    // Never empty, because the four quiet-phase tries are always added.
    const qint64 lastTry = tries.back().at;
    // Chat ends 2 s after the last try. The whole loop gives up 15 s after it.
    const qint64 dotEnd = lastTry + 2 * s;
    const qint64 giveUp = lastTry + 15 * s;
    qint64 rayLost = 0;
    // One ASKED line per crowd process: the first answer after stop, and the latest one.
    std::vector<QString> askedStop(crowds.size());
    std::vector<QString> askedEnd(crowds.size());
    long rssPeak = rssStart;
    long rssStop = 0;
    size_t nextTry = 0;
    bool stopped = false;
    qint64 nextSample = 0;
    // Field 1 of a joiner's line is the try index. Ray's LOST line carries a time instead, so it
    // is handled first and only its earliest value is kept. Indexes out of range, or belonging to
    // the other route, are ignored.
    const auto take = [&](Child& joiner, bool relay) {
        for (const QString& line : joiner.Printed()) {
            const int k = int(at(line, 1));
            if (line.startsWith(QLatin1String("LOST ")) && relay) {
                rayLost = rayLost ? rayLost : at(line, 1);
                continue;
            }
            if (k < 0 || k >= int(tries.size()) || tries[size_t(k)].relay != relay)
                continue;
            tries[size_t(k)].Read(line);
        }
    };
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        say(now, chatFrom, dotEnd);
        // At most one cycle is dispatched per pass. It runs only if every try told so far has
        // ended in a seat or failure and every earlier cycle is over. Otherwise it is marked
        // skipped, so a try with no answer keeps all later cycles skipped.
        if (nextCycle < cycles.size() && now >= cycles[nextCycle].at) {
            bool free = true;
            for (size_t k = 0; k < nextTry; ++k)
                free = free && (tries[k].seated || tries[k].failed);
            for (size_t k = 0; k < nextCycle; ++k)
                free = free && cycles[k].Over();
            if (free)
                rex->Tell(QStringLiteral("cycle %1").arg(nextCycle));
            else
                cycles[nextCycle].skipped = true;
            ++nextCycle;
        }
        for (const QString& line : rex ? rex->Printed() : QStringList()) {
            // A negative or unparsable index either becomes huge when cast to size_t or is 0. The
            // bound check drops the huge ones.
            const size_t k = size_t(at(line, 1));
            if (k >= cycles.size())
                continue;
            Cycle& c = cycles[k];
            if (line.startsWith(QLatin1String("J0 ")))
                c.first = at(line, 2);
            else if (line.startsWith(QLatin1String("T ")))
                c.dropped = at(line, 2);
            else if (line.startsWith(QLatin1String("J ")))
                c.seated = at(line, 2);
            else if (line.startsWith(QLatin1String("F "))) {
                c.failed = at(line, 2);
                c.why = line.section(u' ', 3);
            }
        }
        // At most one try per pass. It goes to Ray or Dix by route and is told its index, which
        // comes back in field 1 of their lines.
        if (nextTry < tries.size() && now >= tries[nextTry].at) {
            (tries[nextTry].relay ? ray : dix).Tell(QStringLiteral("try %1").arg(nextTry));
            ++nextTry;
        }
        if (now >= nextSample) {
            // Hal's memory is sampled every 100 ms (1e8 ns) to track the peak.
            nextSample = now + 100000000;
            rssPeak = std::max(rssPeak, RssKb(halPid));
        }
        // Runs once. CPU and kernel counters are taken right after "stop" so they cover only the
        // crowd phase. Then each crowd process and Hal are asked for their counts.
        if (!stopped && now >= stopAt) {
            stopped = true;
            for (auto& c : crowds)
                c->Tell(QStringLiteral("stop"));
            halCpuStop = CpuMs(halPid);
            crowdCpuStop = crowdCpu();
            stoppedAt = Now();
            for (const QByteArray& c : counters)
                countersStop.push_back(TcpCounter(c));
            for (auto& c : crowds)
                c->Tell(QStringLiteral("count"));
            hal.Tell(QStringLiteral("bridges"));
            rssStop = RssKb(halPid);
        }
        // The first ASKED line from a process is its answer to the count sent at stop. Any later
        // one overwrites the end value.
        for (size_t p = 0; p < crowds.size(); ++p) {
            for (const QString& line : crowds[p]->Printed()) {
                if (line.startsWith(QLatin1String("ASKED ")))
                    (askedStop[p].isEmpty() ? askedStop[p] : askedEnd[p]) = line;
            }
        }
        hear();
        // Hal's first OFFLINE time is kept. Each BRIDGES answer is recorded with its time since
        // start.
        for (const QString& line : hal.Printed()) {
            if (line.startsWith(QLatin1String("OFFLINE ")))
                halOffline = halOffline ? halOffline : at(line, 1);
            else if (line.startsWith(QLatin1String("BRIDGES ")))
                bridges << QStringLiteral("%1 bridges, %2 players joined at %3").arg(line.section(u' ', 1, 1), line.section(u' ', 2, 2),
                                                                                   Since(start, at(line, 3)));
        }
        take(ray, true);
        take(dix, false);
        // The loop finishes early only when every try was told, chat has ended, every sent line of
        // Dot and Sam was echoed, every cycle was dispatched, and every try and cycle has ended.
        // Otherwise it runs until giveUp.
        bool done = nextTry == tries.size() && now >= dotEnd && back.size() == sent.size() && samBack.size() == samSent.size()
                    && nextCycle == cycles.size();
        for (const Try& t : tries)
            done = done && (t.seated || t.failed);
        for (const Cycle& c : cycles)
            done = done && c.Over();
        if (done)
            break;
    }
    // A final count request. Its answer becomes askedEnd if it arrives within 5 s; otherwise the
    // last one seen in the loop stays.
    for (auto& c : crowds)
        c->Tell(QStringLiteral("count"));
    hal.Tell(QStringLiteral("bridges"));
    for (size_t p = 0; p < crowds.size(); ++p) {
        const QString last = crowds[p]->Wait({QStringLiteral("ASKED ")}, 5000);
        askedEnd[p] = last.isEmpty() ? askedEnd[p] : last;
    }
    // The crowd's counts over its processes, as one process's line: each count summed, the latest time.
    const auto sum = [](const std::vector<QString>& lines) {
        // Index 0 stands for the ASKED tag and stays unused, so field numbers match the line's.
        std::vector<qint64> f(8, 0);
        for (const QString& line : lines) {
            if (line.isEmpty())
                return QString();
            for (int k = 1; k < 7; ++k)
                f[size_t(k)] += line.section(u' ', k, k).toLongLong();
            f[7] = std::max(f[7], line.section(u' ', 7, 7).toLongLong());
        }
        QString text = QStringLiteral("ASKED");
        for (int k = 1; k < 8; ++k)
            text += QStringLiteral(" %1").arg(f[size_t(k)]);
        return text;
    };
    const QString askedAtStop = sum(askedStop);
    const QString askedAtEnd = sum(askedEnd);
    const QString halLast = hal.Wait({QStringLiteral("BRIDGES ")}, 5000);
    if (!halLast.isEmpty())
        bridges << QStringLiteral("%1 bridges, %2 players joined at the end").arg(halLast.section(u' ', 1, 1), halLast.section(u' ', 2, 2));

    // Dot's echoes whose lines fall in the given window.
    const auto delays = [&](qint64 from, qint64 to) { return Echoes(sent, back, from, to, wide); };
    // Counts one route and phase. A try's time runs from when the joiner reports sending, or from
    // the scheduled time if it reported none. For example, sent at 10.0 s and seated at 12.4 s
    // gives 2400.0 ms, which counts within 3 s.
    const auto summary = [&](bool relay, bool after) {
        int count = 0;
        int seated = 0;
        int within = 0;
        Stats took;
        QStringList each;
        for (const Try& t : tries) {
            if (t.relay != relay || t.after != after)
                continue;
            ++count;
            const qint64 from = t.sent ? t.sent : t.at;
            if (t.seated) {
                ++seated;
                within += t.seated - from <= 3 * s;
                took.Add(t.seated - from);
                each << QStringLiteral("%1: seated in %2 ms").arg(Since(start, from)).arg((t.seated - from) / 1e6, 0, 'f', 1);
            } else if (t.failed) {
                each << QStringLiteral("%1: NOT seated, %2 after %3 ms").arg(Since(start, from), t.why).arg((t.failed - from) / 1e6, 0, 'f', 1);
            } else {
                each << QStringLiteral("%1: no answer").arg(Since(start, from));
            }
        }
        return QStringLiteral("%1 of %2 seated (%3 within 3 s; %4): %5")
            .arg(seated)
            .arg(count)
            .arg(within)
            .arg(took.Ms(), each.join(QStringLiteral("; ")));
    };
    // Labels the summed ASKED fields for the crowd's kind. Only door kinds use fields 5 and 6.
    const auto asked = [holders, door](const QString& line) {
        if (line.isEmpty())
            return QStringLiteral("no answer");
        if (door)
            return QStringLiteral("%1 connects started, %2 made, %3 ended by Hal, %4 refused, %5 given up unanswered, %6 not made")
                .arg(line.section(u' ', 1, 1), line.section(u' ', 2, 2), line.section(u' ', 3, 3), line.section(u' ', 4, 4),
                     line.section(u' ', 5, 5), line.section(u' ', 6, 6));
        if (holders)
            return QStringLiteral("%1 connections opened, %2 ended by Hal, %3 not made")
                .arg(line.section(u' ', 1, 1), line.section(u' ', 2, 2), line.section(u' ', 3, 3));
        return QStringLiteral("%1 requests, %2 bridges opened, %3 ended, %4 links lost")
            .arg(line.section(u' ', 1, 1), line.section(u' ', 2, 2), line.section(u' ', 3, 3), line.section(u' ', 4, 4));
    };
    // Describes the crowd in the report header, picking the text by the same kind tests used
    // above.
    const QString who = x3 ? QStringLiteral("300 addresses of one IPv6 /48, each in a /64 of its own (fd00:0:1:1::1 to fd00:0:1:12c::1),"
                                            " dealt out over three crowd processes, each address churning one connection at Hal's port"
                                            " (another the moment Hal closes one, a connect unanswered for 0.2 s made again), saying"
                                            " nothing,")
                        : kind == QLatin1String("room-churn-v4-3000")
                            ? QStringLiteral("3,000 IPv4 addresses in 3,000 /24s (127.10.0.1 to 127.39.99.1), each churning one"
                                             " connection at Hal's port (another the moment Hal closes one, a connect unanswered for"
                                             " 0.2 s made again), saying nothing,")
                        : kind == QLatin1String("room-churn-v6-48")
                            ? QStringLiteral("300 addresses of one IPv6 /48, each in a /64 of its own (fd00:0:1:1::1 to fd00:0:1:12c::1),"
                                             " each churning one connection at Hal's port (another the moment Hal closes one, a"
                                             " connect unanswered for 0.2 s made again), saying nothing,")
                        : kind == QLatin1String("room-churn-v4-300")
                            ? QStringLiteral("300 IPv4 addresses in 300 /24s (127.10.0.1 to 127.12.99.1), each churning one"
                                             " connection at Hal's port (another the moment Hal closes one, a connect unanswered for"
                                             " 0.2 s made again), saying nothing,")
                        : burst ? QStringLiteral("1,000 connections at once every 4 s, one from each of 1,000 addresses (127.20.0.1 to"
                                                 " 127.23.249.1), each open without a word until Hal closes it,")
                        : holders ? QStringLiteral("%1 addresses (%2 on), each keeping one connection to Hal's port waiting without a word and"
                                                 " opening another as soon as Hal closes one,")
                                      .arg(crowd)
                                      .arg(sources.value(0))
                          : kind == QLatin1String("room-names-16")
                              ? QStringLiteral("16 lobby clients on 127.0.0.20-35 (one each), each with a name of its own, ask Hal for a seat"
                                               " through the relay (GameOn|Hal|Host|Connect) once and again whenever Hal ends the bridge,"
                                               " saying nothing more,")
                              : QStringLiteral("16 lobby clients on 127.0.0.20-21 (8 each), each with a name of its own, ask Hal for a seat"
                                               " through the relay (GameOn|Hal|Host|Connect) once and again whenever Hal ends the bridge,"
                                               " saying nothing more,");
    // Each joiner tries every 2*apart, with Dix `apart` after Ray. Outside burst kinds that prints
    // "every 8 s … 4.0 s later".
    std::printf("%s: %s for %.0f s;"
                " every %.0f s Ray (lobby link from 127.0.0.5) tries to join Hal's table through the relay and %.1f s later Dix"
                " directly (from 127.0.0.6, to Hal's port %d), each leaving again once seated%s; Dot, seated through the relay,"
                "%s says a line there every %.2f s%s (times from the crowd's start)\n",
                qPrintable(kind), qPrintable(who), seconds, 2 * apart / 1e9, apart / 1e9, halPort,
                delay > 0 ? qPrintable(QStringLiteral(", each answering every line of its join %1 ms late").arg(delay)) : "",
                wide ? " and Sam, seated directly (from 127.0.0.7), each" : "", step / 1e9,
                wide ? ", from 10 s before the crowd; Rex (from 127.0.0.8) sits down directly 1.5 and 2.75 s after each try,"
                       " drops its connection and joins again at once, then leaves" : "");
    // Hal counts as dropped if the lobby reported it gone or Hal itself printed OFFLINE.
    if (halGone || halOffline)
        std::printf("  Hal (hosting online, table shown): DROPPED%s%s\n",
                    halGone ? qPrintable(QStringLiteral(": the lobby's NoLine at ") + Since(start, halGone)) : "",
                    halOffline ? qPrintable(QStringLiteral(", found itself offline at ") + Since(start, halOffline)) : "");
    else
        std::printf("  Hal (hosting online, table shown): stayed online\n");
    if (dotLost)
        std::printf("  Dot lost its link at %s\n", qPrintable(Since(start, dotLost)));
    if (samLost)
        std::printf("  Sam lost its seat at %s\n", qPrintable(Since(start, samLost)));
    if (rayLost)
        std::printf("  Ray lost its lobby link at %s\n", qPrintable(Since(start, rayLost)));
    // Four reports: each route, both while the crowd asks and in the quiet phase.
    std::printf("  while they ask, through the relay: %s\n", qPrintable(summary(true, false)));
    std::printf("  while they ask, directly: %s\n", qPrintable(summary(false, false)));
    std::printf("  after they stopped (from %s), through the relay: %s\n", qPrintable(Since(start, quietFrom)), qPrintable(summary(true, true)));
    std::printf("  after they stopped, directly: %s\n", qPrintable(summary(false, true)));
    // The window from 0 includes all baseline lines. Outside wide kinds there are none.
    if (wide)
        std::printf("  Dot's line at Hal's table, back to Dot through the relay: before the crowd %s\n", qPrintable(delays(0, start)));
    std::printf("  Dot's line at Hal's table, back to Dot through the relay: while they ask %s\n", qPrintable(delays(start, stopAt)));
    std::printf("  ... after: %s\n", qPrintable(delays(stopAt, dotEnd)));
    if (wide) {
        std::printf("  Sam's line at Hal's table, back to Sam directly: before the crowd %s\n",
                    qPrintable(Echoes(samSent, samBack, 0, start, true)));
        std::printf("  ... while they ask: %s\n", qPrintable(Echoes(samSent, samBack, start, stopAt, true)));
        std::printf("  ... after: %s\n", qPrintable(Echoes(samSent, samBack, stopAt, dotEnd, true)));
        // Per phase, skipped cycles are only counted. A cycle counts as reseated only with both a
        // drop and a new seat, timed from drop to seat. The others are grouped by whether the
        // first join had happened, and by failure reason or "no answer".
        for (const bool after : {false, true}) {
            int count = 0;
            int seated = 0;
            int skipped = 0;
            Stats took;
            std::map<QString, int> why;
            for (const Cycle& c : cycles) {
                if (c.after != after)
                    continue;
                if (c.skipped) {
                    ++skipped;
                    continue;
                }
                ++count;
                if (c.seated && c.dropped) {
                    ++seated;
                    took.Add(c.seated - c.dropped);
                } else {
                    ++why[(c.first ? QStringLiteral("again: ") : QStringLiteral("first join: "))
                          + (c.failed ? c.why : QStringLiteral("no answer"))];
                }
            }
            QStringList lost;
            for (const auto& [w, n] : why)
                lost << QStringLiteral("%1 x %2").arg(n).arg(w);
            std::printf("  Rex's drop and instant rejoin, %s: seated again %d of %d (%s)%s; %d cycles skipped, the seat not free\n",
                        after ? "after they stopped" : "while they ask", seated, count, qPrintable(took.Ms()),
                        lost.isEmpty() ? "" : qPrintable(QStringLiteral("; NOT: ") + lost.join(QStringLiteral(", "))), skipped);
        }
    }
    std::printf("  the crowd: at %.0f s %s; at the end %s\n", seconds, qPrintable(asked(askedAtStop)), qPrintable(asked(askedAtEnd)));
    // Connects made per second over the crowd's time at the door. For example, 60,000 made with
    // field 7 at 30 s after start gives 2000.
    if (door && !askedAtStop.isEmpty())
        std::printf("  the crowd's connects made a second while at the door: %.0f\n",
                    askedAtStop.section(u' ', 2, 2).toDouble() / (double(at(askedAtStop, 7) - start) / 1e9));
    std::printf("  Hal's bridges to relayed players (and its players joined): %s\n",
                qPrintable(bridges.isEmpty() ? QStringLiteral("no answer") : bridges.join(QStringLiteral("; "))));
    std::printf("  Hal's memory: %.1f MB at the start, %.1f MB when they stopped (peak %.1f MB, +%.1f MB over idle)\n",
                rssStart / 1024.0, rssStop / 1024.0, rssPeak / 1024.0, (rssPeak - rssStart) / 1024.0);
    // CPU ms divided by wall-clock ms gives the share of one core. For example, 15,000 ms of CPU
    // over 30 s of wall time gives 0.50.
    if (stoppedAt > start) {
        const double wall = double(stoppedAt - start) / 1e6;
        std::printf(crowds.size() > 1 ? "  Hal's CPU while the crowd was at its door: %.2f of a core (the crowd's processes: %.2f)\n"
                                      : "  Hal's CPU while the crowd was at its door: %.2f of a core (the crowd's process: %.2f)\n",
                    double(halCpuStop - halCpuStart) / wall, double(crowdCpuStop - crowdCpuStart) / wall);
    }
    // Reported only for door kinds, and only once the stop snapshot has been taken.
    if (door && countersStop.size() == size_t(counters.size())) {
        QStringList deltas;
        for (size_t k = 0; k < countersStop.size(); ++k)
            deltas << QStringLiteral("%1 %2").arg(QString::fromLatin1(counters[qsizetype(k)])).arg(countersStop[k] - countersStart[k]);
        std::printf("  the kernel's listen queues while the crowd was at the door (every listener of the machine): %s\n",
                    qPrintable(deltas.join(QStringLiteral(", "))));
    }
    // A second load sample, taken at the end, set against the one taken at go.
    std::printf("  the machine's load average (1, 5, 15 min): %s at the start, %s at the end\n", qPrintable(load),
                qPrintable(LoadAverage()));
    std::fflush(stdout);
    // Returns true once the report is printed, whatever the tries' outcomes were.
    return true;
}

} // namespace netbench
