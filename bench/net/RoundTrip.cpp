/*
 * Measures how fast lines travel between separate copies of this executable: it starts a host and
 * its players as child processes, waits for them to report in, and opens an echo process as the
 * loopback baseline. Then one of three modes runs. Chat times single relayed lines, burst sends
 * 2,000 lines in one write and watches for dropped players, and moves plays rounds and then works
 * out discard latency from the copies' logs. Each mode prints its measurement next to the loopback
 * round trip and the ratio of their medians.
 */
#include "NetBench.h"
#include "Cases.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

namespace netbench {

namespace {

// The loopback round trip between this process and an echo process.
class Loopback
{
public:
    // Listens on a free loopback port, starts "echo <port>" from this same executable and gives it
    // 5 s to connect back.
    bool Open(const QString& self)
    {
        listener.listen(QHostAddress::LocalHost, 0);
        echo = std::make_unique<Child>(self, QStringList{QStringLiteral("echo"), QString::number(listener.serverPort())});
        if (!listener.waitForNewConnection(5000))
            return false;
        s = listener.nextPendingConnection();
        // Turns off write coalescing so each 5-byte ping leaves at once and is not held back to be
        // merged.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    void Measure(Stats& into, int times)
    {
        // Each sample is taken once five bytes have come back or a 5 s wait has failed, whichever
        // comes first.
        for (int k = 0; k < times; ++k) {
            const qint64 t0 = Now();
            s->write("ping\r");
            s->flush();
            QByteArray got;
            while (got.size() < 5 && s->waitForReadyRead(5000))
                got += s->readAll();
            into.Add(Now() - t0);
        }
    }
    QTcpServer listener;
    std::unique_ptr<Child> echo;
    // Comes from nextPendingConnection, so the listener is its parent and deletes it.
    QTcpSocket* s = nullptr;
};

void Ratio(const char* what, const Stats& measured, const Stats& loop)
{
    std::printf("%s: %s\n", what, qPrintable(measured.Text()));
    std::printf("loopback round trip: %s\n", qPrintable(loop.Text()));
    // Without this check a zero loopback median would divide by zero.
    if (loop.Median() > 0)
        std::printf("ratio of the medians: %.1f (goal: 10 or less)\n", measured.Median() / loop.Median());
}

} // namespace

int Drive(const QString& mode, int count)
{
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    // BENCH_KEEP=1 keeps the copies' logs, for a look at single discards.
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("logs in %s\n", qPrintable(dir.path()));
    }
    // Only moves uses three players; the other modes use two, so front() is Ann and back() is Cyra
    // in every mode.
    const QStringList names = mode == QLatin1String("moves") ? QStringList{"Ann", "Bob", "Cyra"} : QStringList{"Ann", "Cyra"};
    const bool logMoves = mode == QLatin1String("moves");
    // An empty path means the copy keeps no log, and only moves reads logs back.
    const QString hostLog = logMoves ? dir.filePath(QStringLiteral("host.log")) : QString();
    Child host(self, {QStringLiteral("host"), QString::number(names.size()), hostLog});
    const QString portLine = host.Wait({QStringLiteral("PORT")});
    if (portLine.isEmpty()) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }
    // Takes everything after the first space of "PORT <p>".
    const QString port = portLine.section(u' ', 1);
    std::vector<std::unique_ptr<Child>> players;
    for (const QString& n : names) {
        const QString log = logMoves ? dir.filePath(n + QStringLiteral(".log")) : QString();
        players.push_back(std::make_unique<Child>(self, QStringList{QStringLiteral("player"), n, port, log}));
    }
    if (host.Wait({QStringLiteral("READY")}).isEmpty()) {
        std::fprintf(stderr, "the players did not join\n");
        return 1;
    }
    // A player that never prints JOINED is not fatal; its wait just ends after 5 s.
    for (auto& p : players)
        p->Wait({QStringLiteral("JOINED")}, 5000);
    Loopback loop;
    if (!loop.Open(self)) {
        std::fprintf(stderr, "no echo process\n");
        return 1;
    }
    Stats rtt;
    Child& ann = *players.front();
    Child& cyra = *players.back();

    if (mode == QLatin1String("chat")) {
        Stats relay;
        for (int k = 0; k < count; ++k) {
            ann.Tell(QStringLiteral("chat %1").arg(k));
            const QString sent = ann.Wait({QStringLiteral("S ")});
            // Relay time is the third field of Cyra's "R" line minus that of Ann's "S" line: "S 3
            // 1000" and "R 3 1450" give 450.
            const QString got = cyra.Wait({QStringLiteral("R "), QStringLiteral("LOST")}, 5000);
            if (got.startsWith(QLatin1String("R ")))
                relay.Add(got.section(u' ', 2).toLongLong() - sent.section(u' ', 2).toLongLong());
            loop.Measure(rtt, 1);
        }
        std::printf("chat line, player to player through a host with its table shown (separate processes)\n");
        Ratio("relayed chat line", relay, rtt);
        return 0;
    }

    if (mode == QLatin1String("burst")) {
        Stats whole;
        int complete = 0;
        QString dropped;
        int runs = 0;
        // Stops after the first run in which anyone dropped; `runs` counts the runs actually made.
        for (int k = 0; k < count && dropped.isEmpty(); ++k, ++runs) {
            ann.Tell(QStringLiteral("burst %1 2000").arg(k));
            const QString sent = ann.Wait({QStringLiteral("S ")});
            const QString got = cyra.Wait({QStringLiteral("GOT"), QStringLiteral("LOST")}, 30000);
            if (got.startsWith(QLatin1String("GOT"))) {
                ++complete;
                whole.Add(got.section(u' ', 3).toLongLong() - sent.section(u' ', 2).toLongLong());
            } else {
                // An empty result means the 30 s wait ran out with neither GOT nor LOST.
                dropped = got.isEmpty() ? QStringLiteral("Cyra (no whole burst within 30 s)") : QStringLiteral("Cyra");
            }
            // The sender reads its own lines back too; it is the one dropped if anyone is.
            if (ann.Wait({QStringLiteral("LOST")}, 200).startsWith(QLatin1String("LOST")))
                dropped += QStringLiteral(" Ann");
        }
        std::printf("2,000 chat lines in one write, Ann to Cyra through a host with its table shown\n");
        std::printf("whole bursts that reached Cyra: %d of %d runs\n", complete, runs);
        std::printf("dropped: %s\n", dropped.isEmpty() ? "nobody" : qPrintable(dropped));
        std::printf("burst to its last line at Cyra: %s\n", qPrintable(whole.Text()));
        return dropped.isEmpty() ? 0 : 1;
    }

    // moves: rounds in turn with loopback round trips.
    for (int r = 0; r < count; ++r) {
        host.Tell(QStringLiteral("round"));
        if (host.Wait({QStringLiteral("DONE")}, 60000).isEmpty()) {
            std::fprintf(stderr, "a round did not end\n");
            return 1;
        }
        // Twenty loopback samples after each round keep the baseline taken under the same load.
        loop.Measure(rtt, 20);
    }
    // Every copy is told to quit and waited on before any log is read.
    host.Tell(QStringLiteral("quit"));
    host.p.waitForFinished(5000);
    for (auto& p : players) {
        p->Tell(QStringLiteral("quit"));
        p->p.waitForFinished(5000);
    }
    // Per discard (round, pile count): its sending time and the times the other copies had it.
    // A player's own discard gets its count from the host's log, in the order the player sent.
    using Key = std::pair<int, int>;
    std::map<Key, qint64> sent;
    std::map<Key, std::vector<std::pair<QString, qint64>>> seen;   // copy, time
    std::map<std::pair<int, QString>, std::vector<qint64>> playerSent;      // (round, name): times
    std::map<std::pair<int, QString>, std::vector<int>> countsFromPlayer;   // (round, name): counts
    const auto read = [&](const QString& who) {
        QFile f(dir.filePath(who + QStringLiteral(".log")));
        if (!f.open(QIODevice::ReadOnly))
            return;
        while (!f.atEnd()) {
            // Lines read are "S round time" (a player's own discard), "H round count time" (the
            // host's discard) and "R round count sender time" (a discard seen by this copy).
            const QList<QByteArray> w = f.readLine().trimmed().split(' ');
            if (w.size() == 3 && w[0] == "S") {
                playerSent[{w[1].toInt(), who}].push_back(w[2].toLongLong());
            } else if (w.size() == 4 && w[0] == "H") {
                sent[{w[1].toInt(), w[2].toInt()}] = w[3].toLongLong();
            } else if (w.size() == 5 && w[0] == "R") {
                const Key key{w[1].toInt(), w[2].toInt()};
                seen[key].push_back({who, w[4].toLongLong()});
                // The host's "R" lines record, in arrival order, which pile count each player's
                // discard got.
                if (who == QLatin1String("host"))
                    countsFromPlayer[{key.first, QString::fromLatin1(w[3])}].push_back(key.second);
            }
        }
    };
    read(QStringLiteral("host"));
    for (const QString& n : names)
        read(n);
    // Pairs a player's k-th send in a round with the k-th count the host saw from it; any extra on
    // either side is dropped.
    for (const auto& [roundAndName, times] : playerSent) {
        const std::vector<int>& counts = countsFromPlayer[roundAndName];
        for (size_t k = 0; k < times.size() && k < counts.size(); ++k)
            sent[{roundAndName.first, counts[k]}] = times[k];
    }
    Stats toEvery;
    int partial = 0;
    // A reshuffled pile counts from 1 again: each copy's first arrival of the key after the send.
    for (const auto& [key, t0] : sent) {
        std::map<QString, qint64> first;
        for (const auto& [who, t] : seen[key]) {
            // Arrivals logged before the send belong to an earlier pile that reused the same
            // count, so they are skipped.
            if (t >= t0 && (!first.count(who) || t < first[who]))
                first[who] = t;
        }
        // A discard counts only when as many distinct copies as there are players logged it; any
        // other discard is tallied as partial.
        if (int(first.size()) != names.size()) {
            ++partial;
            continue;
        }
        qint64 last = 0;
        for (const auto& [who, t] : first)
            last = std::max(last, t);
        // The latency is the latest first arrival minus the send: sent at 100 with arrivals at
        // 130, 150 and 170 gives 70.
        toEvery.Add(last - t0);
    }
    std::printf("discard, from its sender to the last of the other three copies; host with its table shown, "
                "three players, each its own process; %d rounds\n",
                count);
    Ratio("discard to every copy", toEvery, rtt);
    if (partial)
        std::printf("discards not seen by every copy: %d\n", partial);
    return 0;
}

} // namespace netbench
