#include "Cases.h"
#include "NetBench.h"

#include <cstdio>

namespace netbench {

namespace {

// A lister's lists, without the names given (the listers themselves).
QString Lists(Child& lister, const QStringList& without)
{
    // Waits for PLAYERS, then HOSTS; a timed-out PLAYERS wait yields "0 players: ".
    lister.Tell(QStringLiteral("lists"));
    const QString players = lister.Wait({QStringLiteral("PLAYERS")}, 20000);
    const QString hosts = lister.Wait({QStringLiteral("HOSTS")}, 20000);
    QStringList names = players.section(u' ', 2).split(u',', Qt::SkipEmptyParts);
    // removeAll matches exactly, so the names are removed in lower case; an entry spelled
    // otherwise stays.
    for (const QString& n : without)
        names.removeAll(n.toLower());
    // The report reads the count from before the first colon and the host count as the second word
    // of the second line.
    return QStringLiteral("%1 players: %2\n%3").arg(names.size()).arg(names.join(u',')).arg(hosts);
}

} // namespace

// lobby-hostme-slow: Rdr, an honest lobby client reading 16 KB a second (a 128 kbit/s link: its
// socket's receive buffer asked for 4 KB, paced reads), while 14 links on 127.0.0.20-21 (7 each)
// send a host's entry (RdBkWi, HostMe, the cells changing every time) within their allowance, ten
// lines a second each, for `seconds`. Then, once Rdr has read everything waiting for it (a minute
// at most), Fay logs in afresh: are Rdr's lists (players, hosts with their cells) Fay's?
bool LobbyHostMeSlowCase(const QString& self, double seconds)
{
    std::unique_ptr<Child> lobby;
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby->p.processId();
    Child rdr(self, {QStringLiteral("lister"), port, QStringLiteral("Rdr"), QStringLiteral("127.0.0.4"), QStringLiteral("16384"),
                     QStringLiteral("4096")});
    if (rdr.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;
    Child senders(self, {QStringLiteral("crowd"), port, QStringLiteral("20"), QStringLiteral("2"), QStringLiteral("7"),
                         QStringLiteral("0"), QString::number(seconds), QStringLiteral("HostMeSenderWithNames"), QStringLiteral("hostme")});
    if (senders.Wait({QStringLiteral("READY")}, 60000).isEmpty())
        return false;
    senders.Tell(QStringLiteral("go"));
    const QString go = senders.Wait({QStringLiteral("GO")}, 10000);
    if (go.isEmpty())
        return false;
    const qint64 start = go.section(u' ', 1).toLongLong();
    const long lobbyBefore = RssKb(lobbyPid);
    long lobbyPeak = lobbyBefore;
    qint64 lost = 0;
    QStringList unsent;
    int nextUnsent = 10;
    const qint64 end = start + qint64(seconds * 1e9);
    QString made;
    // Runs at least 2 s past end and until a CROWD line has come, but the break below stops it 30
    // s past end even without one.
    while (Now() < end + 2000000000LL || made.isEmpty()) {
        QCoreApplication::processEvents();
        ::usleep(20000);
        const qint64 now = Now();
        lobbyPeak = std::max(lobbyPeak, RssKb(lobbyPid));
        // Samples stop at end: with seconds = 45 they fall at 10, 20, 30 and 40 s.
        if (now >= start + nextUnsent * 1000000000LL && now <= end) {
            unsent << QStringLiteral("%1 s %2 KB").arg(nextUnsent).arg(LobbyUnsentTo(port.toInt(), QStringLiteral("127.0.0.4")) / 1024.0, 0, 'f', 0);
            nextUnsent += 10;
        }
        for (const QString& line : rdr.Printed()) {
            if (line.startsWith(QLatin1String("LOST ")) && !lost)
                lost = line.section(u' ', 1, 1).toLongLong();
        }
        for (const QString& line : senders.Printed()) {
            // Only the last CROWD line is kept; its second to fourth fields are printed as lines
            // made, bytes still waiting and links lost.
            if (line.startsWith(QLatin1String("CROWD")))
                made = line;
        }
        if (now > end + 30000000000LL)
            break;
    }
    // Rdr reads on until nothing waits for it.
    const qint64 drainFrom = Now();
    // Stops on the first of: Rdr lost, 60 s gone, or nothing unsent towards 127.0.0.4.
    while (!lost && Now() < drainFrom + 60000000000LL && LobbyUnsentTo(port.toInt(), QStringLiteral("127.0.0.4")) > 0) {
        ::usleep(200000);
        QCoreApplication::processEvents();
        for (const QString& line : rdr.Printed()) {
            if (line.startsWith(QLatin1String("LOST ")))
                lost = line.section(u' ', 1, 1).toLongLong();
        }
    }
    const double drained = (Now() - drainFrom) / 1e9;
    ::usleep(2000000);
    Child fay(self, {QStringLiteral("lister"), port, QStringLiteral("Fay"), QStringLiteral("127.0.0.6"), QStringLiteral("0"),
                     QStringLiteral("0")});
    QString fresh;
    QString own;
    if (!fay.Wait({QStringLiteral("READY")}, 20000).isEmpty()) {
        ::usleep(3000000);
        // Both calls leave out Fay and Rdr, so neither lister's own name can make the strings
        // differ.
        fresh = Lists(fay, {QStringLiteral("Fay"), QStringLiteral("Rdr")});
        // A lost Rdr is not asked and own stays empty; the report then prints Fay's lists alone.
        if (!lost)
            own = Lists(rdr, {QStringLiteral("Fay"), QStringLiteral("Rdr")});
    }
    std::printf("lobby-hostme-slow: Rdr reading 16 KB a second (receive buffer 4 KB asked) while 14 links on 127.0.0.20-21"
                " (7 each) send RdBkWi and HostMe (names of 22-23 letters, the longest cells), 10 lines a second each, for %.0f s (times from their start)\n", seconds);
    std::printf("  Rdr: %s\n", lost ? qPrintable(QStringLiteral("DROPPED at ") + Since(start, lost)) : "stayed online");
    std::printf("  the kernel's queue towards Rdr: %s\n", qPrintable(unsent.join(QStringLiteral(", "))));
    std::printf("  the senders: %s lines made, %.1f KB still waiting in them, %s links lost\n",
                qPrintable(made.section(u' ', 1, 1)), made.section(u' ', 2, 2).toDouble() / 1024, qPrintable(made.section(u' ', 3, 3)));
    if (!lost)
        std::printf("  Rdr had read everything %.1f s after the senders stopped\n", drained);
    // Lists always returns text, so fresh is empty only when Fay never printed READY.
    if (fresh.isEmpty())
        std::printf("  Fay could not log in\n");
    else if (lost)
        std::printf("  a fresh login's lists (Fay): %s, %s hosts\n", qPrintable(fresh.section(u':', 0, 0)),
                    qPrintable(fresh.section(u'\n', 1).section(u' ', 1, 1)));
    else
        std::printf("  Rdr's lists against a fresh login's (Fay): %s (Fay: %s, %s hosts; Rdr: %s, %s hosts)\n",
                    own == fresh ? "EQUAL" : "DIFFERENT", qPrintable(fresh.section(u':', 0, 0)),
                    qPrintable(fresh.section(u'\n', 1).section(u' ', 1, 1)), qPrintable(own.section(u':', 0, 0)),
                    qPrintable(own.section(u'\n', 1).section(u' ', 1, 1)));
    std::printf("  lobby memory: %.1f MB at the start, peak %.1f MB\n", lobbyBefore / 1024.0, lobbyPeak / 1024.0);
    std::fflush(stdout);
    return true;
}

} // namespace netbench
