// Whole games between the hosting table and three robots in one process, robot pacing at zero:
// prints games per second, the host's peak memory and, per rule set, how rounds ended. Fails on
// any game error, dropped robot, stalled round or card made or lost.
// The table window stays hidden, so the figures are the game's and not the painting of every
// move at full speed; --shown paints it as a hosting player sees it.
// --pace ms sets the robots' timers, to watch them play; --from n starts at the n-th rule set.
// Usage: bench_soak [games] [seed] [--shown] [--pace ms] [--from n]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <cstdio>
#include <sys/resource.h>

#include "gamewindow/Game.h"
#include "app/App.h"
#include "soak/SoakTable.h"

namespace {

// kB of the process's resident memory: now, or its peak.
long Memory(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// ms of CPU the process has used, user and system.
double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
           + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

struct Ends
{
    int games = 0;
    int out = 0;
    int stock = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    App::SetUpFonts();
    App::SetUpCaches();
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool shown = args.removeAll(QStringLiteral("--shown")) > 0;
    auto option = [&args](const char* name) {
        const int at = int(args.indexOf(QString::fromLatin1(name)));
        if (at < 0)
            return 0;
        const int value = std::max(0, args.value(at + 1).toInt());
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
        return value;
    };
    const int pace = option("--pace");
    const int from = option("--from");
    const int games = args.size() > 0 ? std::max(1, args[0].toInt()) : 500;
    const uint64_t seed = args.size() > 1 ? args[1].toULongLong() : 20261214;

    // The shared objects and the card pictures, as the program's start-up makes them.
    App::EventOpen();
    SoakTable table(seed);
    table.SetPace(pace);
    if (!shown)
        table.game->hide();
    if (!table.Open()) {
        std::fprintf(stderr, "the robots could not be seated\n");
        return 1;
    }

    QMap<QString, Ends> ends;
    int faults = 0;
    long rssAt10 = 0;
    QElapsedTimer clock;
    clock.start();
    const double cpuAtStart = CpuMs();
    int played = 0;
    for (; played < games; ++played) {
        const SoakRules rules = SoakRules::Nth(from + played);
        const SoakGame g = table.Play(rules);
        Ends& e = ends[rules.Name()];
        ++e.games;
        e.out += g.wentOut;
        e.stock += g.stockOut;
        for (const QString& n : g.notices)
            std::printf("game %d (%s): %s\n", played + 1, qPrintable(rules.Name()), qPrintable(n));
        if (!g.faults.isEmpty()) {
            ++faults;
            for (const QString& f : g.faults)
                std::printf("FAULT game %d (%s): %s\n", played + 1, qPrintable(rules.Name()), qPrintable(f));
            ++played;
            break;
        }
        if (played + 1 == 10)
            rssAt10 = Memory("VmRSS:");
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = CpuMs() - cpuAtStart;
    const long rssEnd = Memory("VmRSS:");

    std::printf("%-46s %6s %6s %6s\n", "rule set", "games", "out", "stock");
    Ends all;
    for (auto it = ends.cbegin(); it != ends.cend(); ++it) {
        std::printf("%-46s %6d %6d %6d\n", qPrintable(it.key()), it->games, it->out, it->stock);
        all.games += it->games;
        all.out += it->out;
        all.stock += it->stock;
    }
    std::printf("%-46s %6d %6d %6d\n", "all", all.games, all.out, all.stock);
    std::printf("games: %d in %.2f s, %.1f games/s (table window %s)\n", played, seconds, played / seconds,
                shown ? "shown" : "hidden");
    std::printf("CPU: %.1f ms a game (%.1f s in all)\n", cpu / std::max(1, played), cpu / 1e3);
    std::printf("peak memory: %ld kB; resident after 10 games %ld kB, at the end %ld kB\n",
                Memory("VmHWM:"), rssAt10, rssEnd);
    if (rssAt10 > 0 && played > 10)
        std::printf("memory growth after game 10: %.1f%%\n", 100.0 * double(rssEnd - rssAt10) / double(rssAt10));
    return faults ? 1 : 0;
}
