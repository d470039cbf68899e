/*
 * Runs one door case: a kind name picks a plan of crowd processes, their source addresses, a mode
 * and a join schedule, then the case starts a lobby, Hal hosting, optionally the seated players
 * Dot and Sam, the honest joiners and the crowd processes as children. After a quiet baseline it
 * sends the crowd to Hal's port and runs a 2 ms polling loop that parses each child's printed
 * lines, tells joiners to try joining by schedule, restarts Hal when asked, and samples Hal's
 * memory, descriptors, CPU and the kernel's listen counters. Tries live in one vector whose
 * indices are the numbers sent to joiners and read back from their lines. At the end it prints one
 * report of joins, echoes, crowd counts and Hal's resources, and returns false only if setup
 * fails.
 */
#include "Cases.h"
#include "NetBench.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <tuple>

namespace netbench {

namespace {

// The k-th of 3,000 IPv4 loopback addresses in 3,000 /24s (127.10.0.1 to 127.39.99.1).
QString Slash24(int k)
{
    return QStringLiteral("127.%1.%2.1").arg(10 + k / 100).arg(k % 100);
}

// Addresses for k = 0 to count - 1 in order, so Slash24s(300) is the first 300 of Slash24s(3000).
QStringList Slash24s(int count)
{
    QStringList a;
    for (int k = 0; k < count; ++k)
        a << Slash24(k);
    return a;
}

// The sources dealt out over `processes` crowd processes, each with the same mode.
std::vector<QStringList> Dealt(const QStringList& sources, int processes)
{
    std::vector<QStringList> parts(static_cast<size_t>(processes));
    // Round robin: source k goes to process k mod processes, so 8 addresses over 4 give process 0
    // the 1st and 5th. Part sizes differ by at most one, and processes must be positive for the
    // modulo.
    for (qsizetype k = 0; k < sources.size(); ++k)
        parts[size_t(k % processes)] << sources[k];
    return parts;
}

// Which join schedule runs beside the crowd: Steady alternating slots, Household rounds of three
// behind one address each way, or Restarts of Hal during the crowd.
enum class Tries { Steady, Household, Restarts };

struct Plan
{
    QString who;                          // the crowd, for the report
    QString mode;                         // the door part's mode and options
    std::vector<QStringList> processes;   // the sources of each crowd process
    // The crowd's stay in seconds; DoorCase replaces it with a positive seconds argument.
    double seconds = 30;
    bool seated = true;                   // Dot and Sam at the table, chatting from 10 s before
    Tries tries = Tries::Steady;
    bool stopped = false;                 // the crowd comes while Hal is stopped
    QString to = QStringLiteral("127.0.0.1");   // Hal's address the crowd connects to
    QString local;                        // a prefix routed to the loopback interface for the crowd
};

// A prefix routed to the loopback interface as this machine's own for as long as this lives (`ip
// route add local`, as root), so that a crowd may connect from any address in it.
class LocalRoute
{
public:
    // An empty prefix needs no route and is ok without running anything; otherwise ok holds only
    // if the add command succeeded.
    explicit LocalRoute(const QString& prefix) : m_prefix(prefix)
    {
        ok = prefix.isEmpty() || Ip(QStringLiteral("add"));
    }
    // Only a route this object added is deleted, so a failed add or an empty prefix runs nothing
    // here.
    ~LocalRoute()
    {
        if (ok && !m_prefix.isEmpty())
            Ip(QStringLiteral("del"));
    }
    // Not copyable, so two destructors can never delete the same route.
    LocalRoute(const LocalRoute&) = delete;
    LocalRoute& operator=(const LocalRoute&) = delete;
    bool ok = false;

private:
    // Runs `ip -6 route <verb> local <prefix> dev lo` and counts it done only if it finished
    // within 10 s, exited normally and returned 0; a start failure or a timeout counts as failure.
    bool Ip(const QString& verb) const
    {
        QProcess ip;
        ip.start(QStringLiteral("ip"), {QStringLiteral("-6"), QStringLiteral("route"), verb, QStringLiteral("local"), m_prefix,
                                        QStringLiteral("dev"), QStringLiteral("lo")});
        return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
    }
    QString m_prefix;
};

// Fills p from the case name and returns true; an unknown name returns false with p left
// unchanged. Cases that list one address several times get that many connections from the same
// address.
bool PlanOf(const QString& kind, Plan& p)
{
    // Built on every call whatever the kind; only the 3,000-address cases use it whole.
    const QStringList many = Slash24s(3000);
    if (kind == QLatin1String("door-reset-1") || kind == QLatin1String("door-reset-8")) {
        // Only door-reset-8 ends in '8'.
        const bool eight = kind.endsWith(u'8');
        QStringList a;
        for (int k = 1; k <= (eight ? 8 : 1); ++k)
            a << QStringLiteral("127.0.2.%1").arg(k);
        // Eight addresses over 4 processes give each process two; the one-address case runs a
        // single process.
        p.processes = Dealt(a, eight ? 4 : 1);
        p.who = eight ? QStringLiteral("8 addresses (127.0.2.1-8) over 4 crowd processes") : QStringLiteral("one address (127.0.2.1)");
        p.who += QStringLiteral(", each connecting and resetting the connection the moment it is made (SO_LINGER 0, close), again at once,");
        p.mode = QStringLiteral("reset");
        p.seconds = 20;
    } else if (kind == QLatin1String("door-reset-stopped")) {
        p.processes = {QStringList()};
        for (int k = 0; k < 1000; ++k)
            p.processes[0] << QStringLiteral("127.0.2.1");
        p.who = QStringLiteral("one address (127.0.2.1) queueing 1,000 connects at Hal's port while Hal is stopped (SIGSTOP) and resetting each"
                               " once made; Hal continued (SIGCONT) 1 s after the last;");
        p.mode = QStringLiteral("reset:once");
        p.seconds = 15;
        p.stopped = true;
    } else if (kind == QLatin1String("door-taken-name-1") || kind == QLatin1String("door-taken-name-300")) {
        const bool one = kind.endsWith(QLatin1String("-1"));
        // The 300 addresses are Slash24(0) to Slash24(299), dealt 100 to each of 3 processes.
        p.processes = one ? std::vector<QStringList>{{QStringLiteral("127.0.2.20")}} : Dealt(Slash24s(300), 3);
        p.who = one ? QStringLiteral("one address (127.0.2.20)") : QStringLiteral("300 addresses in 300 /24s (127.10.0.1 to 127.12.99.1) over 3 crowd processes");
        p.who += QStringLiteral(" sending the hello of Sam, seated, on every connect (|Usr2|Sam) and connecting again the moment Hal closes,");
        p.mode = QStringLiteral("churn:hello=Sam");
    } else if (kind == QLatin1String("door-prxy-2100") || kind == QLatin1String("door-prxy-3000")) {
        // The branch only admits the two names, so n is 2100 or 3000.
        const int n = kind.endsWith(QLatin1String("2100")) ? 2100 : 3000;
        p.processes = {Slash24s(n)};
        p.who = QStringLiteral("%1 addresses in %1 /24s (127.10.0.1 on), each within its connect allowance (7 at once, then one every 2.05 s),"
                               " each connection sending a bridge's |Prxy| line at once and made again when Hal closes it,")
                    .arg(n);
        p.mode = QStringLiteral("churn:prxy:paced");
    } else if (kind == QLatin1String("door-one-byte-3000")) {
        p.processes = {many};
        p.who = QStringLiteral("3,000 addresses in 3,000 /24s (127.10.0.1 to 127.39.99.1), each within its connect allowance, each connection"
                               " sending one byte and nothing more, open until Hal closes it, then made again,");
        p.mode = QStringLiteral("churn:byte:paced");
    } else if (kind == QLatin1String("door-hello-3000")) {
        p.processes = {many};
        p.who = QStringLiteral("3,000 addresses in 3,000 /24s (127.10.0.1 to 127.39.99.1), each within its connect allowance, each connection"
                               " sending a valid hello with a name of its own at once and nothing more, open until Hal closes it, then made again,");
        p.mode = QStringLiteral("churn:hello=*:paced");
    } else if (kind == QLatin1String("door-hello-again-750")) {
        p.processes = {Slash24s(750)};
        p.who = QStringLiteral("750 addresses in 750 /24s (127.10.0.1 to 127.17.49.1), each within its connect allowance, each connection"
                               " sending a valid hello with a name of its own at once and again every 0.5 s, open until Hal closes it, then made again,");
        p.mode = QStringLiteral("churn:hello=*:again=0.5:paced");
    } else if (kind == QLatin1String("door-hello-stream-1")) {
        // Three entries of the same address give one process three connections from it.
        p.processes = {{QStringLiteral("127.0.2.40"), QStringLiteral("127.0.2.40"), QStringLiteral("127.0.2.40")}};
        p.who = QStringLiteral("one address (127.0.2.40) on 3 connections, each sending the same valid hello (|Usr2|Zed) again and again as fast"
                               " as its socket takes it, made again the moment Hal closes it,");
        p.mode = QStringLiteral("churn:hello=Zed:stream");
        p.seconds = 40;
    } else if (kind.startsWith(QLatin1String("door-household"))) {
        p.processes = {many};
        p.who = QStringLiteral("3,000 addresses in 3,000 /24s (127.10.0.1 to 127.39.99.1) churning silent connections,");
        p.mode = QStringLiteral("churn");
        p.seconds = 40;
        p.seated = false;
        p.tries = Tries::Household;
    } else if (kind == QLatin1String("door-local-2500")) {
        p.processes = {QStringList()};
        // 2,500 entries of the same address in one process, all from this machine's own loopback
        // address.
        for (int k = 0; k < 2500; ++k)
            p.processes[0] << QStringLiteral("127.0.0.1");
        p.who = QStringLiteral("2,500 connections from 127.0.0.1 (this machine), silent, each made again the moment Hal closes it,");
        p.mode = QStringLiteral("churn");
    } else if (kind == QLatin1String("door-restart")) {
        p.processes = {many};
        p.who = QStringLiteral("3,000 addresses in 3,000 /24s (127.10.0.1 to 127.39.99.1) churning silent connections, while Hal stops and"
                               " hosts again on its port 6, 16 and 26 s in,");
        p.mode = QStringLiteral("churn");
        p.seconds = 36;
        p.seated = false;
        p.tries = Tries::Restarts;
    } else if (kind == QLatin1String("door-ban-v4-8300") || kind == QLatin1String("door-ban-v4-1100") || kind == QLatin1String("door-ban-v4-8min")) {
        // Fresh addresses from 127.64.0.1 on, 400 a second (the 8 minutes 150), each connecting once.
        const bool long8 = kind.endsWith(QLatin1String("8min"));
        // Only the name ending in 1100 sends 1100 bytes; door-ban-v4-8300 and door-ban-v4-8min
        // both send 8300.
        const int bytes = kind.endsWith(QLatin1String("1100")) ? 1100 : 8300;
        const int rate = long8 ? 150 : 400;
        p.processes = {{QStringLiteral("127.64.0.1")}};
        p.who = QStringLiteral("%1 fresh IPv4 addresses a second (127.64.0.1 on, one connect each), each connection sending %2 bytes"
                               " without a line end at once,")
                    .arg(rate)
                    .arg(bytes);
        // The number after the slash is 1000000 / rate in integer division: 2500 at 400 a second,
        // 6666 at 150.
        p.mode = QStringLiteral("churn:fresh:pace=8/%1:bytes=%2").arg(1000000 / rate).arg(bytes);
        // Only the 8-minute case runs 480 s; the other two run 40.
        p.seconds = long8 ? 480 : 40;
    } else if (kind == QLatin1String("door-ban-v6-48")) {
        // 200 /48s, each within its connect allowance (32 at once, then two a second), each connect
        // from a /64 (and a /56) of its own.
        QStringList sites;
        // k is written in hex, so k = 1 gives fd77:1:: and k = 200 gives fd77:c8::, the range
        // named in the report text.
        for (int k = 1; k <= 200; ++k)
            sites << QStringLiteral("fd77:%1::").arg(k, 0, 16);
        p.processes = Dealt(sites, 4);
        p.who = QStringLiteral("200 IPv6 /48s (fd77:1::/48 to fd77:c8::/48) over 4 crowd processes, each within its connect allowance"
                               " (31 at once, then one every 0.52 s), each connect from a /64 of its own (in a /56 of its own),"
                               " sending 8300 bytes without a line end at once,");
        p.mode = QStringLiteral("churn:fresh:pace=31/520000:bytes=8300");
        p.seconds = 40;
        // The crowd connects to IPv6 loopback, and fd77::/16 is handed to the LocalRoute in
        // DoorCase so the crowd may connect from addresses inside it.
        p.to = QStringLiteral("::1");
        p.local = QStringLiteral("fd77::/16");
    } else {
        return false;
    }
    return true;
}

// One honest joiner child; relay says whether it was told port 0 (through the relay) or Hal's port
// (directly), and the report groups tries by it.
struct Joiner
{
    QString name;
    bool relay;
    std::unique_ptr<Child> child;
};

// One join attempt; its index in the tries vector is the number sent with "try" and read back from
// the joiner's lines. told is when the driver told it, in Now()'s units.
struct Try : JoinTimes
{
    int joiner = 0;
    int group = -1;   // the household round or the restart it belongs to
    // Set for tries made after the crowd stopped, which every report line keeps apart from tries
    // made during it.
    bool after = false;
    qint64 told = 0;
    // A try is over once it has a seated or failed time; tries not over hold back new steady and
    // household tries.
    bool Over() const { return seated || failed; }
};

// The tries of some joiners: seated of tried, within 3 s, their times, the reasons of the rest.
QString Summary(const std::vector<Try>& tries, const std::function<bool(const Try&)>& which)
{
    // Times are nanoseconds, so the 3 s bound is 3e9. Each try is timed from its sent time when
    // set, else from when it was told: told at 10 s and seated at 12.5 s with no sent time took
    // 2.5 s and counts within.
    int count = 0, seated = 0, within = 0;
    Stats took;
    // Reasons for unseated tries with their counts; std::map keeps them sorted by reason, so the
    // NOT list prints in that order. A try neither seated nor failed counts as "no answer".
    std::map<QString, int> why;
    for (const Try& t : tries) {
        if (!which(t))
            continue;
        ++count;
        const qint64 from = t.sent ? t.sent : t.told;
        if (t.seated) {
            ++seated;
            within += t.seated - from <= 3000000000LL;
            took.Add(t.seated - from);
        } else {
            ++why[t.failed ? t.why : QStringLiteral("no answer")];
        }
    }
    QStringList refused;
    for (const auto& [w, n] : why)
        refused << QStringLiteral("%1 x %2").arg(n).arg(w);
    // The NOT part is left out whenever no counted try went unseated, including when no try
    // matched.
    return QStringLiteral("%1 of %2 seated (%3 within 3 s; %4)%5")
        .arg(seated)
        .arg(count)
        .arg(within)
        .arg(took.Ms(), refused.isEmpty() ? QString() : QStringLiteral("; NOT: ") + refused.join(QStringLiteral(", ")));
}

} // namespace

// The door cases of a crowd that resets, names a seated player, announces itself as a bridge or
// sends one byte, a household behind one address, connections from this machine, and a host that
// stops and hosts again. Hal is the program hosting online with its table shown; the joiners are
// `delay` ms away (each answers every line of its join so late). Described in flood.sh.
bool DoorCase(const QString& self, const QString& kind, double seconds, int delay)
{
    // An unknown kind fails before any child or route is started.
    Plan plan;
    if (!PlanOf(kind, plan))
        return false;
    // Zero or a negative seconds keeps the plan's own length.
    if (seconds > 0)
        plan.seconds = seconds;
    // The route lives until DoorCase returns, on every return path, because its destructor removes
    // it.
    const LocalRoute route(plan.local);
    if (!route.ok) {
        std::printf("%s: %s could not be routed to the loopback interface here (needs root)\n", qPrintable(kind), qPrintable(plan.local));
        return false;
    }
    // One second in Now()'s units; every time below is in nanoseconds.
    constexpr qint64 s = 1000000000LL;
    std::unique_ptr<Child> lobby;
    // StartLobby fills lobby; an empty port means the case cannot run.
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    // Hal hosts through the lobby; the case waits up to 30 s for its ONLINE line, then reads the
    // port it listens on from its process id.
    Child hal(self, {QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    const qint64 halPid = hal.p.processId();
    const int halPort = ListeningPort(halPid);
    if (halPort <= 0)
        return false;

    std::unique_ptr<Child> dot;
    std::unique_ptr<Child> sam;
    // Dot joins through the lobby as a lobbyist and Sam connects straight to Hal's port, each from
    // its own loopback address.
    if (plan.seated) {
        dot = std::make_unique<Child>(self, QStringList{QStringLiteral("lobbyist"), port, QStringLiteral("Dot"), QStringLiteral("127.0.0.3"),
                                                        QStringLiteral("Hal")});
        sam = std::make_unique<Child>(self, QStringList{QStringLiteral("sitter"), QString::number(halPort), QStringLiteral("Sam"),
                                                        QStringLiteral("127.0.0.7")});
    }
    // The honest joiners: Ray through the relay and Dix directly, or a household of three each way
    // behind one address.
    std::vector<Joiner> joiners;
    // Each joiner gets the lobby port, its name and source, Hal's name, then 0 for the relay or
    // Hal's port for direct, and the delay. Its index in joiners is the joiner number tell uses.
    const auto joiner = [&](const QString& name, bool relay, const QString& from) {
        joiners.push_back({name, relay,
                           std::make_unique<Child>(self, QStringList{QStringLiteral("joiner"), port, name, from, QStringLiteral("Hal"),
                                                                     relay ? QStringLiteral("0") : QString::number(halPort),
                                                                     QString::number(delay)})});
    };
    if (plan.tries == Tries::Household) {
        for (const char* name : {"Ann", "Bea", "Cal"})
            joiner(QString::fromLatin1(name), false, QStringLiteral("127.0.0.9"));
        for (const char* name : {"Ria", "Rob", "Roy"})
            joiner(QString::fromLatin1(name), true, QStringLiteral("127.0.0.10"));
    } else {
        // Joiner 0 is Ray through the relay and joiner 1 Dix directly; the steady and restart
        // schedules use these two numbers.
        joiner(QStringLiteral("Ray"), true, QStringLiteral("127.0.0.5"));
        joiner(QStringLiteral("Dix"), false, QStringLiteral("127.0.0.6"));
    }
    std::vector<std::unique_ptr<Child>> crowds;
    // Each crowd process gets Hal's port, the address to connect to, the mode, the argument 4,
    // then its own source list.
    for (const QStringList& sources : plan.processes)
        crowds.push_back(std::make_unique<Child>(self, QStringList{QStringLiteral("door"), QString::number(halPort), plan.to,
                                                                   plan.mode, QStringLiteral("4")} + sources));
    // Every child must print READY within 60 s, checked in order joiners, crowds, Dot, Sam, or the
    // case fails.
    std::vector<Child*> parts;
    for (auto& j : joiners)
        parts.push_back(j.child.get());
    for (auto& c : crowds)
        parts.push_back(c.get());
    if (dot)
        parts.insert(parts.end(), {dot.get(), sam.get()});
    for (Child* c : parts) {
        if (c->Wait({QStringLiteral("READY")}, 60000).isEmpty())
            return false;
    }

    // The seated players' lines, one each every 0.5 s from 10 s before the crowd.
    std::map<int, qint64> dotSent, dotBack, samSent, samBack;
    qint64 dotLost = 0, samLost = 0, halOffline = 0;
    int next = 1;
    // Reads space-separated field number `field` of a line as a number; a missing or non-numeric
    // field gives 0.
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    // Drains both seated players' output: "S n t" records line n sent at t, "E n t" its echo back
    // at t, and only the first "LOST t" is kept.
    const auto hear = [&] {
        for (auto [who, sent, back, lost] : {std::tuple{dot.get(), &dotSent, &dotBack, &dotLost}, std::tuple{sam.get(), &samSent, &samBack, &samLost}}) {
            if (!who)
                continue;
            for (const QString& line : who->Printed()) {
                if (line.startsWith(QLatin1String("S ")))
                    (*sent)[int(at(line, 1))] = at(line, 2);
                else if (line.startsWith(QLatin1String("E ")))
                    (*back)[int(at(line, 1))] = at(line, 2);
                else if (line.startsWith(QLatin1String("LOST ")) && !*lost)
                    *lost = at(line, 1);
            }
        }
    };
    const qint64 baseFrom = Now();
    const auto say = [&](qint64 now, qint64 until) {
        if (dot && now < until && now >= baseFrom + next * s / 2) {
            dot->Tell(QStringLiteral("game %1").arg(next));
            sam->Tell(QStringLiteral("game %1").arg(next));
            // A beat missed (the driver waited on the crowd) is not made up for.
            next = std::max(next + 1, int((now - baseFrom) / (s / 2)) + 1);
        }
    };
    // The baseline lasts 10 s with seated players, so their echoes have a before-the-crowd
    // measure, and 2 s without.
    const qint64 baseTo = baseFrom + (plan.seated ? 10 : 2) * s;
    while (Now() < baseTo) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        say(Now(), baseTo);
        hear();
    }

    // Hal as the crowd finds it.
    const long rssStart = RssKb(halPid);
    const int fdStart = Descriptors(halPid);
    long rssPeak = rssStart, rssStop = 0, rssIdle = 0;
    int fdPeak = fdStart, fdStop = 0, fdIdle = 0;
    int socketsPeak = 0, roomPeak = 0;
    // Sum of the CPU ms of every crowd process.
    const auto crowdCpu = [&] {
        qint64 ms = 0;
        for (auto& c : crowds)
            ms += CpuMs(c->p.processId());
        return ms;
    };
    const QString load = LoadAverage();
    const qint64 crowdFrom = Now();
    qint64 start = 0;
    QString stoppedFor;
    // The stopped case has one crowd process; Hal is stopped before the crowd is told to go, so
    // every connect it makes waits in Hal's listen queue.
    if (plan.stopped) {
        // The crowd's connects queue in the kernel while Hal cannot take them.
        ::kill(pid_t(halPid), SIGSTOP);
        crowds[0]->Tell(QStringLiteral("go"));
        // The process's connect count, 1,000 in the only stopped case.
        const qint64 wanted = plan.processes[0].size();
        qint64 made = 0;
        // Asks for counts every 100 ms until all connects are made or 10 s pass; field 2 of the
        // ASKED line is the made count, and no answer within 2 s reads as 0.
        while (made < wanted && Now() < crowdFrom + 10 * s) {
            ::usleep(100000);
            crowds[0]->Tell(QStringLiteral("count"));
            const QString c = crowds[0]->Wait({QStringLiteral("ASKED ")}, 2000);
            made = c.section(u' ', 2, 2).toLongLong();
        }
        ::usleep(1000000);
        ::kill(pid_t(halPid), SIGCONT);
        // The crowd's time at the door counts from Hal being continued, 1 s after the last poll.
        start = Now();
        stoppedFor = QStringLiteral("%1 of %2 connects made while Hal was stopped (in %3)").arg(made).arg(wanted).arg(Since(crowdFrom, start));
    } else {
        for (auto& c : crowds)
            c->Tell(QStringLiteral("go"));
        // A start of 0 ends the case as failed; otherwise every later time in the case counts from
        // start.
        start = EarliestGo(crowds, 10000);
        if (start == 0)
            return false;
    }
    // Hal's and the crowd's CPU and the kernel counters are read here and again at the stop, so
    // the differences cover the crowd's stay only.
    const qint64 halCpuStart = CpuMs(halPid);
    const qint64 crowdCpuStart = crowdCpu();
    // Machine-wide TCP counters, read by name.
    const QList<QByteArray> counters{"ListenOverflows", "ListenDrops"};
    std::vector<qint64> countersStart, countersStop;
    for (const QByteArray& c : counters)
        countersStart.push_back(TcpCounter(c));
    qint64 halCpuStop = 0, crowdCpuStop = 0, stoppedAt = 0;
    // For a 30 s plan the crowd stops at start + 30 s, the idle sample is taken 10 s later, and
    // the loop gives up 60 s after the stop whatever is still pending.
    const qint64 stopAt = start + qint64(plan.seconds * 1e9);
    const qint64 idleAt = stopAt + 10 * s;
    const qint64 giveUp = stopAt + 60 * s;

    // The tries. Steady: a slot every 0.5 s, Ray and Dix in turn, used while no try is on (the
    // table has one free seat). Household: rounds of three, at once or one after the other. Restarts:
    // both joiners from the moment Hal hosts again, each trying again 0.5 s after its last try
    // ended, seated or not, for 4 s.
    std::vector<Try> tries;
    // Steady slots passed over because a try was on or had just ended.
    int skipped = 0;
    // The Now() of the last joiner line read while its try was over; steady and household spacing
    // is measured from it.
    qint64 lastOver = 0;
    // True while any try is not over.
    const auto onNow = [&] {
        for (const Try& t : tries) {
            if (!t.Over())
                return true;
        }
        return false;
    };
    // True while joiner j has a try not over.
    const auto busy = [&](int j) {
        for (const Try& t : tries) {
            if (t.joiner == j && !t.Over())
                return true;
        }
        return false;
    };
    // Appends a try and sends "try <index>"; replies carry that index back, so tries are only ever
    // appended, never reordered or removed.
    const auto tell = [&](int j, int group, bool after) {
        Try t;
        t.joiner = j;
        t.group = group;
        t.after = after;
        t.told = Now();
        tries.push_back(t);
        joiners[size_t(j)].child->Tell(QStringLiteral("try %1").arg(tries.size() - 1));
    };
    int told = 0;   // steady tries made while the crowd is there, Ray and Dix in turn
    // The first steady slot comes 1 s after start.
    qint64 nextSlot = start + s;
    int afterTold = 0;
    // Household rounds: which group (0 direct, 1 relay) and whether at once; the tries it made.
    struct Round
    {
        bool relay = false;
        bool atOnce = false;
        // Set for the two rounds begun after the crowd stopped.
        bool after = false;
        qint64 at = 0;
        // Indices into tries of this round's tries, in the order told.
        std::vector<int> made;
        // How many of the group's three joiners have been told; 3 means the round is fully under
        // way.
        int told = 0;
    };
    std::vector<Round> rounds;
    // The first household round comes no earlier than 2 s after start.
    qint64 nextRound = start + 2 * s;
    // Restarts: when Hal was told and when it was hosting again; each joiner's tries of it.
    struct Restart
    {
        qint64 told = 0;
        // The time from Hal's RESTARTED line; zero until that line arrives, which holds back
        // retries and the next restart.
        qint64 done = 0;
        // Field 1 of the RESTARTED line equal to 1.
        bool listening = false;
    };
    // Each restart gets 4 s of retries after Hal is hosting again.
    constexpr qint64 retriesFor = 4 * s;
    std::vector<Restart> restarts;
    std::vector<qint64> restartAt;
    // A restart every 10 s from 6 s in, while it plus its 4 s of retries ends before the stop: at
    // 36 s that gives 6, 16 and 26 (26 + 4 < 36) but not 36; at 20 s only 6.
    for (qint64 t = start + 6 * s; t + 4 * s < stopAt; t += 10 * s)
        restartAt.push_back(t);
    int group = 0;   // restarts: -1 the control before them, then the restart's number
    // Whether the two control tries before any restart have been told.
    bool controlled = false;
    // Household: both after-crowd rounds are begun; Restarts: the after-crowd tries are told.
    bool afterRound = false;
    // Field 1 of each joiner line is a try index; an index outside tries is skipped and the rest
    // go to that try's Read.
    const auto takeJoiners = [&] {
        for (size_t j = 0; j < joiners.size(); ++j) {
            for (const QString& line : joiners[j].child->Printed()) {
                const qint64 k = at(line, 1);
                if (k < 0 || k >= qint64(tries.size()))
                    continue;
                Try& t = tries[size_t(k)];
                t.Read(line);
                if (t.Over())
                    lastOver = std::max(lastOver, Now());
            }
        }
    };
    // Called once per loop pass with that pass's time; each branch decides what to tell for its
    // schedule.
    const auto schedule = [&](qint64 now) {
        if (plan.tries == Tries::Steady) {
            // A slot every 0.5 s until the stop, used only if no try is on and the last ended at
            // least 0.2 s ago, alternating Ray (0) and Dix (1) by told. The slot moves on either
            // way, so a skipped slot is not made up.
            if (now < stopAt && now >= nextSlot) {
                if (!onNow() && now - lastOver >= s / 5)
                    tell(told++ % 2, -1, false);
                else
                    ++skipped;
                nextSlot += s / 2;
            }
            // After the crowd: Ray, Dix, Ray, Dix, each once the last is over.
            if (now >= stopAt + s && afterTold < 4 && !onNow() && now - lastOver >= s / 5) {
                // From 1 s after the stop, four tries, joiners 0, 1, 0, 1, each after the one
                // before is over and 0.2 s have passed.
                tell(afterTold % 2, -1, true);
                ++afterTold;
            }
        } else if (plan.tries == Tries::Household) {
            // A one-after-the-other round tells at most one more try per pass, the next joiner of
            // its group, once its last try is over: a relay round goes 3, then 4, then 5.
            if (!rounds.empty()) {
                Round& r = rounds.back();
                // One after the other: the next once the one before is over.
                if (!r.atOnce && r.told < 3 && tries[size_t(r.made.back())].Over()) {
                    tell(r.told + (r.relay ? 3 : 0), int(rounds.size()) - 1, r.after);
                    r.made.push_back(int(tries.size()) - 1);
                    ++r.told;
                }
            }
            // A new round may begin only when the last one is fully told, no try is on and 0.5 s
            // have passed since the last ended.
            const bool free = (rounds.empty() || rounds.back().told == 3) && !onNow() && now - lastOver >= s / 2;
            // Begins a round now: all three of the group's joiners at once, or only its first,
            // leaving the rest to the code above.
            const auto begin = [&](bool relay, bool atOnce, bool after) {
                Round r;
                r.relay = relay;
                r.atOnce = atOnce;
                r.after = after;
                r.at = now;
                rounds.push_back(r);
                Round& b = rounds.back();
                for (int k = 0; k < (atOnce ? 3 : 1); ++k) {
                    tell(k + (relay ? 3 : 0), int(rounds.size()) - 1, after);
                    b.made.push_back(int(tries.size()) - 1);
                }
                b.told = atOnce ? 3 : 1;
            };
            // Round n is relay when n is odd and at once when n % 4 is 0 or 1: direct at once,
            // relay at once, direct one after the other, relay one after the other, then again.
            // The next waits at least 5 s.
            if (free && now < stopAt && now >= nextRound) {
                const int n = int(rounds.size());
                begin(n % 2 == 1, n % 4 < 2, false);
                nextRound = now + 5 * s;
            }
            // From 2 s after the stop, one direct and then one relay round, both at once; on the
            // third free pass afterRound is set and no more rounds begin.
            if (free && now >= stopAt + 2 * s && !afterRound) {
                // After the crowd: each household at once.
                int afterRounds = 0;
                for (const Round& r : rounds)
                    afterRounds += r.after;
                if (afterRounds < 2)
                    begin(afterRounds == 1, true, true);
                else
                    afterRound = true;
            }
        } else {
            // Both joiners try once 2 s in, in group -1, the control reported as before any
            // restart.
            if (!controlled && now >= start + 2 * s) {
                controlled = true;
                tell(0, -1, false);
                tell(1, -1, false);
            }
            // A restart is told when its time has come and the one before has reported done, so a
            // late RESTARTED line pushes the next one back; group both counts restarts told and
            // indexes restartAt.
            if (group < int(restartAt.size()) && now >= restartAt[size_t(group)] && (restarts.empty() || restarts.back().done)) {
                Restart r;
                r.told = now;
                restarts.push_back(r);
                hal.Tell(QStringLiteral("restart"));
                ++group;
            }
            for (size_t g = 0; g < restarts.size(); ++g) {
                Restart& r = restarts[g];
                // For each restart done less than 4 s ago, each idle joiner tries again 0.5 s
                // after its last try of that restart ended, or at once if it has none yet.
                for (int j = 0; j < 2 && r.done && now < r.done + retriesFor; ++j) {
                    if (busy(j))
                        continue;
                    // Half a second after this joiner's last try of this restart ended.
                    qint64 ended = 0;
                    for (const Try& t : tries) {
                        if (t.group == int(g) && t.joiner == j)
                            ended = std::max(t.seated, t.failed);
                    }
                    // ended stays 0 until a try of this restart has a seated or failed time.
                    if (!ended || now >= ended + s / 2)
                        tell(j, int(g), false);
                }
            }
            // Once 2 s after the stop and nothing is on, both joiners try once more, marked after
            // and in group -1.
            if (!afterRound && now >= stopAt + 2 * s && !onNow()) {
                afterRound = true;
                tell(0, -1, true);
                tell(1, -1, true);
            }
        }
    };
    // All done needs nothing on, plus for Steady the four after tries, for Household both after
    // rounds, and for Restarts the after tries, every restart told and the last one's retry window
    // past.
    const auto triesDone = [&] {
        if (onNow())
            return false;
        if (plan.tries == Tries::Steady)
            return afterTold == 4;
        if (plan.tries == Tries::Household)
            return afterRound;
        return afterRound && group == int(restartAt.size()) && Now() >= restarts.back().done + retriesFor;
    };

    // The first ASKED line seen from each process is kept as its state at the stop, later ones as
    // its state at the end.
    std::vector<QString> askedStop(crowds.size()), askedEnd(crowds.size());
    qint64 nextSample = 0, nextAsk = 0;
    bool stopped = false, idle = false;
    // Each 2 ms pass hears the seated players, reads joiner results, schedules tries, samples Hal
    // and the crowd, and handles the stop and idle moments.
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        say(now, idleAt);
        hear();
        takeJoiners();
        schedule(now);
        // Memory and descriptors every 0.1 s, kept as peaks.
        if (now >= nextSample) {
            nextSample = now + s / 10;
            rssPeak = std::max(rssPeak, RssKb(halPid));
            fdPeak = std::max(fdPeak, Descriptors(halPid));
        }
        // Hal is asked every 0.25 s; its SOCKETS line gives the connections held by the table
        // (field 1) and the places taken in its door's room (field 2).
        if (now >= nextAsk) {
            nextAsk = now + s / 4;
            hal.Tell(QStringLiteral("sockets"));
        }
        for (const QString& line : hal.Printed()) {
            if (line.startsWith(QLatin1String("SOCKETS "))) {
                socketsPeak = std::max(socketsPeak, int(at(line, 1)));
                roomPeak = std::max(roomPeak, int(at(line, 2)));
            } else if (line.startsWith(QLatin1String("OFFLINE ")) && !halOffline) {
                halOffline = at(line, 1);
            } else if (line.startsWith(QLatin1String("RESTARTED ")) && !restarts.empty()) {
                restarts.back().done = at(line, 3);
                restarts.back().listening = at(line, 1) == 1;
            }
        }
        for (size_t p = 0; p < crowds.size(); ++p) {
            for (const QString& line : crowds[p]->Printed()) {
                if (line.startsWith(QLatin1String("ASKED ")))
                    (askedStop[p].isEmpty() ? askedStop[p] : askedEnd[p]) = line;
            }
        }
        // At the stop the crowd is told to stop, then CPU, a count request, memory, descriptors
        // and kernel counters are read one after another for the moment the crowd left.
        if (!stopped && now >= stopAt) {
            stopped = true;
            for (auto& c : crowds)
                c->Tell(QStringLiteral("stop"));
            halCpuStop = CpuMs(halPid);
            crowdCpuStop = crowdCpu();
            stoppedAt = Now();
            for (auto& c : crowds)
                c->Tell(QStringLiteral("count"));
            rssStop = RssKb(halPid);
            fdStop = Descriptors(halPid);
            for (const QByteArray& c : counters)
                countersStop.push_back(TcpCounter(c));
        }
        // Ten seconds after the stop, memory and descriptors are read again to show what Hal kept.
        if (!idle && now >= idleAt) {
            idle = true;
            rssIdle = RssKb(halPid);
            fdIdle = Descriptors(halPid);
        }
        // Ends early once idle, with all tries done and every line each seated player sent echoed;
        // otherwise the loop runs to giveUp.
        if (idle && triesDone() && dotBack.size() == dotSent.size() && samBack.size() == samSent.size())
            break;
    }
    // A last count from each process, waiting up to 5 s; without an answer the last ASKED line
    // seen stays.
    for (auto& c : crowds)
        c->Tell(QStringLiteral("count"));
    for (size_t p = 0; p < crowds.size(); ++p) {
        const QString last = crowds[p]->Wait({QStringLiteral("ASKED ")}, 5000);
        askedEnd[p] = last.isEmpty() ? askedEnd[p] : last;
    }
    // The crowd's counts summed over its processes.
    const auto sum = [](const std::vector<QString>& lines) {
        // Fields 1 to 10 of the lines are summed over processes, except field 7, where the largest
        // is kept; index 0 is unused, and an empty line adds zeros.
        std::vector<qint64> f(11, 0);
        for (const QString& line : lines) {
            for (int k = 1; k < 11; ++k)
                f[size_t(k)] = k == 7 ? std::max(f[7], line.section(u' ', k, k).toLongLong()) : f[size_t(k)] + line.section(u' ', k, k).toLongLong();
        }
        return f;
    };
    const std::vector<qint64> atStop = sum(askedStop);
    const std::vector<qint64> atEnd = sum(askedEnd);
    // Prints the summed fields in report order: 1 started, 2 made, 3 ended by Hal, 8 ended after
    // an answer, 9 reset, 4 refused, 5 given up, 6 not made, 10 lines from Hal.
    const auto asked = [](const std::vector<qint64>& f) {
        return QStringLiteral("%1 connects started, %2 made, %3 ended by Hal (%4 of them after an answer), %5 reset by the crowd, %6 refused,"
                              " %7 given up unanswered, %8 not made, %9 lines from Hal")
            .arg(f[1])
            .arg(f[2])
            .arg(f[3])
            .arg(f[8])
            .arg(f[9])
            .arg(f[4])
            .arg(f[5])
            .arg(f[6])
            .arg(f[10]);
    };

    // The stopped case reads "then" because its length follows Hal being continued; the others
    // read "for".
    std::printf("%s: %s %s%.0f s; the joiners %d ms away (each answers every line of its join so late)%s\n", qPrintable(kind),
                qPrintable(plan.who), plan.stopped ? "then " : "for ", plan.seconds, delay,
                plan.seated ? "; Dot seated through the relay and Sam directly, each saying a line every 0.5 s from 10 s before the crowd" : "");
    if (plan.stopped)
        std::printf("  %s\n", qPrintable(stoppedFor));
    std::printf("  Hal (hosting online, table shown): %s\n",
                halOffline ? qPrintable(QStringLiteral("DROPPED from the lobby at ") + Since(start, halOffline)) : "stayed online");
    if (dotLost)
        std::printf("  Dot lost its seat at %s\n", qPrintable(Since(start, dotLost)));
    if (samLost)
        std::printf("  Sam lost its seat at %s\n", qPrintable(Since(start, samLost)));
    // Whether a try's joiner joined through the relay, from the joiner number it was told with.
    const auto relayOf = [&](const Try& t) { return joiners[size_t(t.joiner)].relay; };
    // Steady tries split by during or after the crowd and by relay or direct.
    if (plan.tries == Tries::Steady) {
        std::printf("  joins while the crowd is at the door, a slot every 0.5 s: through the relay %s\n",
                    qPrintable(Summary(tries, [&](const Try& t) { return !t.after && relayOf(t); })));
        std::printf("  ... directly %s\n", qPrintable(Summary(tries, [&](const Try& t) { return !t.after && !relayOf(t); })));
        std::printf("  ... %d slots skipped, a try still on or just over\n", skipped);
        std::printf("  joins after the crowd: through the relay %s; directly %s\n",
                    qPrintable(Summary(tries, [&](const Try& t) { return t.after && relayOf(t); })),
                    qPrintable(Summary(tries, [&](const Try& t) { return t.after && !relayOf(t); })));
    } else if (plan.tries == Tries::Household) {
        // One line per household round, each joiner with its time from sent (or told) to seated,
        // or NOT with its reason.
        for (size_t r = 0; r < rounds.size(); ++r) {
            const Round& round = rounds[r];
            QStringList each;
            int seated = 0;
            for (const int k : round.made) {
                const Try& t = tries[size_t(k)];
                const qint64 from = t.sent ? t.sent : t.told;
                seated += t.seated != 0;
                each << (t.seated ? QStringLiteral("%1 %2 ms").arg(joiners[size_t(t.joiner)].name).arg((t.seated - from) / 1e6, 0, 'f', 0)
                                  : QStringLiteral("%1 NOT (%2)").arg(joiners[size_t(t.joiner)].name, t.failed ? t.why : QStringLiteral("no answer")));
            }
            std::printf("  round %zu at %s%s, %s, %s: %d of 3 seated (%s)\n", r + 1, qPrintable(Since(start, round.at)),
                        round.after ? " (after the crowd)" : "",
                        round.relay ? "through the relay (lobby links from 127.0.0.10)" : "directly (from 127.0.0.9)",
                        round.atOnce ? "at once" : "one after the other", seated, qPrintable(each.join(QStringLiteral(", "))));
        }
        std::printf("  with the crowd, through the relay %s\n", qPrintable(Summary(tries, [&](const Try& t) { return !t.after && relayOf(t); })));
        std::printf("  ... directly %s\n", qPrintable(Summary(tries, [&](const Try& t) { return !t.after && !relayOf(t); })));
    } else {
        // The control tries come first, then one line per restart with each joiner's tries, first
        // seat and last refusal measured from when Hal was hosting again.
        std::printf("  before any restart, with the crowd: through the relay %s; directly %s\n",
                    qPrintable(Summary(tries, [&](const Try& t) { return t.group < 0 && !t.after && relayOf(t); })),
                    qPrintable(Summary(tries, [&](const Try& t) { return t.group < 0 && !t.after && !relayOf(t); })));
        for (size_t g = 0; g < restarts.size(); ++g) {
            const Restart& r = restarts[g];
            QStringList each;
            for (int j = 0; j < 2; ++j) {
                // The tries made from 0 to 4 s after Hal hosted again, and the last one refused.
                qint64 firstSeated = 0, lastRefused = -1;
                // Tries are in the order told, so firstSeated is the earliest-told try seated;
                // lastRefused is the latest start of an unseated try after done, and stays -1 when
                // none.
                for (const Try& t : tries) {
                    if (t.group != int(g) || t.joiner != j)
                        continue;
                    if (t.seated && !firstSeated)
                        firstSeated = t.seated;
                    else if (!t.seated)
                        lastRefused = std::max(lastRefused, (t.sent ? t.sent : t.told) - r.done);
                }
                each << QStringLiteral("%1 %2%3%4")
                            .arg(joiners[size_t(j)].name,
                                 Summary(tries, [&](const Try& t) { return t.group == int(g) && t.joiner == j; }),
                                 firstSeated ? QStringLiteral(", the first seated %1 ms after Hal hosted again").arg((firstSeated - r.done) / 1e6, 0, 'f', 0)
                                             : QString(),
                                 lastRefused >= 0 ? QStringLiteral(", the last not seated made %1 ms after").arg(lastRefused / 1e6, 0, 'f', 0)
                                                  : QString());
            }
            // The time Hal took to host again is done minus told, in ms.
            std::printf("  restart %zu at %s: %s in %.0f ms; %s\n", g + 1, qPrintable(Since(start, r.told)),
                        r.listening ? "hosting again" : "NOT listening again", (r.done - r.told) / 1e6, qPrintable(each.join(QStringLiteral("; "))));
        }
    }
    if (plan.tries != Tries::Steady)
        std::printf("  joins after the crowd: through the relay %s; directly %s\n",
                    qPrintable(Summary(tries, [&](const Try& t) { return t.after && relayOf(t); })),
                    qPrintable(Summary(tries, [&](const Try& t) { return t.after && !relayOf(t); })));
    // Echo windows: before the crowd from 0 to crowdFrom, with it from crowdFrom to the stop,
    // after from the stop to the idle sample.
    if (plan.seated) {
        std::printf("  Dot's echo (through the relay): before the crowd %s\n", qPrintable(Echoes(dotSent, dotBack, 0, crowdFrom, true)));
        std::printf("  ... with the crowd %s\n", qPrintable(Echoes(dotSent, dotBack, crowdFrom, stopAt, true)));
        std::printf("  ... after %s\n", qPrintable(Echoes(dotSent, dotBack, stopAt, idleAt, true)));
        std::printf("  Sam's echo (directly): before the crowd %s\n", qPrintable(Echoes(samSent, samBack, 0, crowdFrom, true)));
        std::printf("  ... with the crowd %s\n", qPrintable(Echoes(samSent, samBack, crowdFrom, stopAt, true)));
        std::printf("  ... after %s\n", qPrintable(Echoes(samSent, samBack, stopAt, idleAt, true)));
    }
    std::printf("  the crowd: when it stopped %s; at the end %s\n", qPrintable(asked(atStop)), qPrintable(asked(atEnd)));
    // Field 7 is the largest over processes; for example 6,000 connects made with it 30 s after
    // start gives 200 a second. The stopped case is left out.
    if (!plan.stopped && atStop[7] > start)
        std::printf("  the crowd's connects made a second while at the door: %.0f\n", double(atStop[2]) / (double(atStop[7] - start) / 1e9));
    std::printf("  Hal's descriptors: %d at the start, peak %d, %d when the crowd stopped, %d 10 s after\n", fdStart, fdPeak, fdStop, fdIdle);
    std::printf("  Hal's connections held by the table (joined or not): peak %d; places taken in its door's room: peak %d\n", socketsPeak, roomPeak);
    // Sizes are read in kB and divided by 1024 for MB.
    std::printf("  Hal's memory: %.1f MB at the start, peak %.1f MB (+%.1f MB), %.1f MB when the crowd stopped, %.1f MB 10 s after (+%.1f MB)\n",
                rssStart / 1024.0, rssPeak / 1024.0, (rssPeak - rssStart) / 1024.0, rssStop / 1024.0, rssIdle / 1024.0,
                (rssIdle - rssStart) / 1024.0);
    // CPU ms over the elapsed ns divided by 1e6 gives cores: 3,000 ms over 30 s is 0.10 of a core.
    if (stoppedAt > start)
        std::printf("  Hal's CPU while the crowd was at its door: %.2f of a core (the crowd's: %.2f)\n",
                    double(halCpuStop - halCpuStart) / (double(stoppedAt - start) / 1e6),
                    double(crowdCpuStop - crowdCpuStart) / (double(stoppedAt - start) / 1e6));
    // Printed only when the counters were read at the stop as well as at the start.
    if (countersStop.size() == size_t(counters.size()))
        std::printf("  the kernel's listen queues while the crowd was at the door (every listener of the machine): %s %lld, %s %lld\n",
                    counters[0].constData(), countersStop[0] - countersStart[0], counters[1].constData(), countersStop[1] - countersStart[1]);
    // The load average from the baseline's end and at report time, as a hint of other work on the
    // machine.
    std::printf("  the machine's load average (1, 5, 15 min): %s at the start, %s at the end\n", qPrintable(load), qPrintable(LoadAverage()));
    std::fflush(stdout);
    return true;
}

} // namespace netbench
