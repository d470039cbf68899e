/*
 * Benchmarks the program over a throttled link in two parts. SlowLinkCase starts a lobby process
 * and a slowlink process in front of it, then puts a hosting online copy and a relayed player
 * behind that link. It paces numbered chat lines each way and gathers the children's timestamped
 * reports into per-line maps. After printing drops and per-direction delays, it hands over to
 * DirectSlowLink. That part puts the same throttle between a host process and one of its players,
 * and reports whether a long meld line gets that player dropped. StartSlowLink can only be called
 * once the port it fronts is known.
 */
#include "Cases.h"
#include "NetBench.h"

#include <cstdio>
#include <map>

#include "protocol/GameLine.h"

namespace netbench {

namespace {

// A slow link to `port` (segments of 536 bytes at 1 Mbit/s each way, a process of its own) in
// `link`; its own port, empty when it did not start.
QString StartSlowLink(const QString& self, const QString& port, std::unique_ptr<Child>& link)
{
    // The slowlink role gets the target port, 125000 bytes a second (1 Mbit/s) and the 536-byte
    // segment size. The caller's pointer takes ownership, so the link process lives until that
    // pointer goes out of scope.
    link = std::make_unique<Child>(self, QStringList{QStringLiteral("slowlink"), port, QStringLiteral("125000"), QStringLiteral("536")});
    // The child announces "PORT <n>", and section(' ', 1) takes n. An empty answer from Wait
    // within 10 s gives an empty port, which both callers treat as failure.
    return link->Wait({QStringLiteral("PORT")}, 10000).section(u' ', 1);
}

// The same slow link between a player and a host (the benchmarks' host, table shown) joined
// directly: a round dealt to it, then a meld of `cards` cards in one line from it, then a chat
// line from it to a player joined directly: who is dropped.
bool DirectSlowLink(const QString& self, int cards)
{
    // The host starts first because both players need its port.
    Child host(self, {QStringLiteral("host"), QStringLiteral("2"), QString()});
    const QString port = host.Wait({QStringLiteral("PORT")}).section(u' ', 1);
    if (port.isEmpty())
        return false;
    std::unique_ptr<Child> link;
    // Only Ann goes through the throttle. Cyra joins the host's port directly, so her receipt of
    // the chat line is measured without the slow link in her path.
    const QString slow = StartSlowLink(self, port, link);
    if (slow.isEmpty())
        return false;
    Child ann(self, {QStringLiteral("player"), QStringLiteral("AnnWhoPlaysOnASlowLinks"), slow, QString()});
    Child cyra(self, {QStringLiteral("player"), QStringLiteral("Cyra"), port, QString()});
    // The 60 s limit allows for a join whose lines pass through a 1 Mbit/s link.
    if (host.Wait({QStringLiteral("READY")}, 60000).isEmpty()) {
        std::printf("  direct: the players did not join through the slow link\n");
        return false;
    }
    // start is the zero for every time printed in this part, and roundEnd is taken right after
    // DONE arrives.
    const qint64 start = Now();
    host.Tell(QStringLiteral("round"));
    const QString round = host.Wait({QStringLiteral("DONE")}, 60000);
    const qint64 roundEnd = Now();
    const QString afterRound = ann.Wait({QStringLiteral("LOST")}, 500);
    // "cards 1 N" has Ann send a meld of N cards in one line. Her "S" reply carries its send time
    // in field 2, which the drop report uses.
    ann.Tell(QStringLiteral("cards 1 %1").arg(cards));
    const QString sent = ann.Wait({QStringLiteral("S ")}, 5000);
    ::usleep(2000000);
    ann.Tell(QStringLiteral("chat 2"));
    // Either reply ends the wait, but only a reply starting with "R " counts as the chat line
    // reaching Cyra.
    const QString heard = cyra.Wait({QStringLiteral("R 2"), QStringLiteral("LOST")}, 20000);
    // A drop seen in the round is kept as is; otherwise Ann gets one more 500 ms look for LOST.
    const QString lost = afterRound.isEmpty() ? ann.Wait({QStringLiteral("LOST")}, 500) : afterRound;
    std::printf("  direct link through the same slow link: AnnWhoPlaysOnASlowLinks through it, Cyra directly, at the"
                " benchmarks' host (table shown)\n");
    std::printf("    a whole round dealt and played: %s\n",
                round.isEmpty() ? "did NOT end within 60 s" : qPrintable(QStringLiteral("ended by %1").arg(Since(start, roundEnd))));
    std::printf("    Ann: %s\n", lost.isEmpty() ? "stayed joined"
                                              : qPrintable(QStringLiteral("DROPPED, lost its link at ") + Since(start, lost.section(u' ', 1).toLongLong())
                                                           + (afterRound.isEmpty() ? QStringLiteral(" (its meld line left at %1)").arg(Since(start, sent.section(u' ', 2).toLongLong()))
                                                                                  : QStringLiteral(" (in the round)"))));
    std::printf("    Ann's meld of %d cards in one line (%lld characters), then a chat line: %s\n", cards,
                (long long)GameLine::Book(QStringLiteral("AnnWhoPlaysOnASlowLinks"), 1, GameLine::Cards(cards, 100)).size(),
                heard.startsWith(QLatin1String("R ")) ? "the chat line reached Cyra" : "the chat line never reached Cyra");
    std::fflush(stdout);
    // A drop or a round that never ended is still reported with true; only a failed start returns
    // false.
    return true;
}

} // namespace

// slow-link: a slow link (segments of 536 bytes at 1 Mbit/s each way, a process of its own) between
// the programs and the stand-in lobby. The program hosts online through it with its table shown,
// and a relayed player joins its table through it, both with names of 23 letters; then 100
// table chat lines of 200 characters each way, one each way every 0.25 s: who is dropped, how
// many arrive, and their delays. Then a direct link through the same slow link (below).
bool SlowLinkCase(const QString& self, int lines, int cards)
{
    std::unique_ptr<Child> lobby;
    // The slow link fronts the lobby, so the host and the relayed player both reach the lobby only
    // through it.
    const QString port = StartLobby(lobby);
    if (port.isEmpty())
        return false;
    std::unique_ptr<Child> link;
    const QString slow = StartSlowLink(self, port, link);
    if (slow.isEmpty())
        return false;
    const QString host = QStringLiteral("HalTheHostOfTheLongName");
    const QString player = QStringLiteral("DotThePlayerOfLongNames");
    Child hal(self, {QStringLiteral("online"), slow, host, QStringLiteral("host")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 60000).isEmpty()) {
        std::printf("slow-link: the host could not go online through the slow link\n");
        return false;
    }
    Child dot(self, {QStringLiteral("lobbyist"), slow, player, QStringLiteral("127.0.0.3"), host});
    if (dot.Wait({QStringLiteral("READY")}, 60000).isEmpty()) {
        std::printf("slow-link: the player could not sit at the table through the slow link\n");
        return false;
    }
    // Each map goes from line number to a child's reported time. dotSent against halGot measures
    // player to host, dotSent against dotBack the echo back, and halSent against dotGot host to
    // player.
    std::map<int, qint64> dotSent, halGot, dotBack, halSent, dotGot;
    // These four hold first-seen times, with zero meaning not seen; each `x ? x : ...` below keeps
    // the earliest report.
    qint64 halOff = 0;
    qint64 dotLost = 0;
    qint64 halGone = 0;
    qint64 halNoHost = 0;
    const qint64 start = Now();
    // 250,000,000 ns is 0.25 s. With lines = 100, lastSend is start + 25 s, and the loop gives up
    // 30 s later.
    constexpr qint64 step = 250000000;
    const qint64 lastSend = start + lines * step;
    int next = 1;
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    while (Now() < lastSend + 30000000000LL) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        // At most one pair goes out per pass. If the loop lags, sends catch up one pass (about 2
        // ms) at a time instead of in one burst.
        if (next <= lines && now >= start + next * step) {
            dot.Tell(QStringLiteral("long %1 200").arg(next));
            hal.Tell(QStringLiteral("chat %1 200").arg(next));
            ++next;
        }
        for (const QString& line : dot.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                dotSent[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")))
                dotBack[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("H ")))
                dotGot[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("LOST ")))
                dotLost = dotLost ? dotLost : at(line, 1);
            else if (line.startsWith(QLatin1String("GONE ")) && line.section(u' ', 1, 1) == host)
                halGone = halGone ? halGone : at(line, 2);
            else if (line.startsWith(QLatin1String("NOHOST ")))
                halNoHost = halNoHost ? halNoHost : at(line, 2);
        }
        for (const QString& line : hal.Printed()) {
            if (line.startsWith(QLatin1String("SH ")))
                halSent[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("T ")))
                halGot[int(at(line, 1))] = at(line, 2);
            else if (line.startsWith(QLatin1String("OFFLINE ")))
                halOff = halOff ? halOff : at(line, 1);
        }
        const bool sentAll = next > lines;
        // Each direction is done once the receiving map has as many entries as the sending map, or
        // once either side has dropped. It compares counts, not keys.
        const bool done = (halGot.size() == dotSent.size() || halOff || dotLost) && (dotGot.size() == halSent.size() || halOff || dotLost)
                          && (dotBack.size() == dotSent.size() || halOff || dotLost);
        // The loop also waits at least 1 s past the last scheduled send. With lines = 100, the
        // earliest exit is 26 s after start.
        if (sentAll && done && now > lastSend + 1000000000LL)
            break;
    }
    // For each sent line, adds its delay if the receiving map has the same key and otherwise
    // counts it missing.
    const auto delays = [](const std::map<int, qint64>& sent, const std::map<int, qint64>& got) {
        Stats d;
        int missing = 0;
        for (const auto& [k, t0] : sent) {
            const auto it = got.find(k);
            if (it != got.end())
                d.Add(it->second - t0);
            else
                ++missing;
        }
        // For example, 100 sent with 97 found gives "97 of 100 arrived; " followed by the delay
        // summary.
        return QStringLiteral("%1 of %2 arrived; %3").arg(sent.size() - missing).arg(sent.size()).arg(d.Ms());
    };
    std::printf("slow-link: the programs and the stand-in lobby through a slow link (segments of 536 bytes at 1 Mbit/s each way);"
                " the program hosting online through it as %s (table shown), %s seated through the relay, also through it;"
                " %d table chat lines of 200 characters each way, one each way every 0.25 s (times from the first)\n",
                qPrintable(host), qPrintable(player), lines);
    // The host counts as dropped if it reported OFFLINE or the player saw the lobby's GONE for the
    // host's name.
    if (halOff || halGone)
        std::printf("  the host: DROPPED%s%s%s\n", halGone ? qPrintable(QStringLiteral(": the lobby's NoLine at ") + Since(start, halGone)) : "",
                    halNoHost ? qPrintable(QStringLiteral(", NoHost at ") + Since(start, halNoHost)) : "",
                    halOff ? qPrintable(QStringLiteral(", found itself offline at ") + Since(start, halOff)) : "");
    else
        std::printf("  the host: stayed online\n");
    std::printf("  the player: %s\n", dotLost ? qPrintable(QStringLiteral("DROPPED, lost its link at ") + Since(start, dotLost)) : "stayed online");
    std::printf("  the player's lines at the host: %s\n", qPrintable(delays(dotSent, halGot)));
    std::printf("  ... back at the player through the table: %s\n", qPrintable(delays(dotSent, dotBack)));
    std::printf("  the host's lines at the player: %s\n", qPrintable(delays(halSent, dotGot)));
    std::fflush(stdout);
    // The direct part's result becomes this whole case's result.
    return DirectSlowLink(self, cards);
}

} // namespace netbench
