#include "NetBench.h"
#include "Cases.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <signal.h>
#include <unistd.h>

namespace netbench {

bool AttackCase(const QString& self, const Attack& a)
{
    const QString& kind = a.kind;
    const bool slowHost = kind == QLatin1String("relay-slow-host");
    const bool forged = kind == QLatin1String("relay-forged");
    const bool restPages = kind == QLatin1String("lobby-rest-pages");
    const bool pages = kind == QLatin1String("lobby-long-pages") || restPages;
    const bool churn = kind == QLatin1String("lobby-churn");
    const bool crowd = kind == QLatin1String("lobby-crowd");
    const bool seated = !slowHost;   // Dot at Hal's table
    Child lobby(QStringLiteral(QUILLORY_LOBBY), {QStringLiteral("--port"), QStringLiteral("0")});
    lobby.takesCommands = false;
    const QString port = lobby.Wait({QStringLiteral("quillory-lobby:")}, 10000).section(u':', -1);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby.p.processId();
    const long lobbyFresh = RssKb(lobbyPid);
    Child hal(self, {QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    Child ivy(self, {QStringLiteral("online"), port, QStringLiteral("Ivy"), QStringLiteral("idle")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty() || ivy.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    // A stopped program goes on again whatever happens, so that it can be told to quit.
    struct Resume
    {
        std::vector<pid_t> pids;
        void Go()
        {
            for (const pid_t pid : pids)
                ::kill(pid, SIGCONT);
            pids.clear();
        }
        ~Resume() { Go(); }
    } resume;
    std::unique_ptr<Child> slo;
    if (slowHost || forged) {
        slo = std::make_unique<Child>(
            self, QStringList{QStringLiteral("slowreader"), port, QStringLiteral("127.0.0.5"), QStringLiteral("Slo"),
                              QString::number(slowHost ? 8 * 1024 : 32 * 1024),
                              QString::number(slowHost ? 64 * 1024 : 8 * 1024),
                              slowHost ? QStringLiteral("host") : QStringLiteral("idle")});
        if (slo->Wait({QStringLiteral("READY")}, 20000).isEmpty())
            return false;
    }
    Child dot(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Dot"), QStringLiteral("127.0.0.3"),
                     seated ? QStringLiteral("Hal") : QString()});
    Child lis(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Lis"), QStringLiteral("127.0.0.4"), QString()});
    if (dot.Wait({QStringLiteral("READY")}, 20000).isEmpty() || lis.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;

    // The attack, each of its processes printing "GO time" as it starts.
    const QString secs = QString::number(a.seconds);
    std::vector<std::unique_ptr<Child>> attack;
    QStringList attackers;
    const auto add = [&](const QStringList& args) {
        attack.push_back(std::make_unique<Child>(self, args));
        attackers << (args[0] == QLatin1String("flooder") ? args[6] : args[0] == QLatin1String("churn") ? args[5] : QStringLiteral("the crowd"));
    };
    QString what;
    if (pages) {
        for (int k = 1; k <= 8; ++k)
            add({QStringLiteral("flooder"), restPages ? QStringLiteral("rest-pages") : QStringLiteral("long-pages"), port, secs,
                 QStringLiteral("0"), QStringLiteral("127.0.0.20"), QStringLiteral("Pg%1").arg(k), QString()});
        what = QStringLiteral("8 links from 127.0.0.20 paging nobody with %1-character lines as fast as their sockets take them")
                   .arg(restPages ? QStringLiteral("240") : QStringLiteral("20,000"));
    } else if (churn) {
        for (int k = 1; k <= 8; ++k)
            add({QStringLiteral("churn"), port, QStringLiteral("127.0.0.20"), secs, QStringLiteral("49"),
                 QStringLiteral("Ch%1x").arg(k)});
        what = QStringLiteral("8 loops from 127.0.0.20 logging in, saying 49 lobby chat lines and leaving");
    } else if (forged) {
        add({QStringLiteral("flooder"), QStringLiteral("forged"), port, secs, QStringLiteral("0"),
             QStringLiteral("127.0.0.20"), QStringLiteral("Fa"), QStringLiteral("Ivy")});
        add({QStringLiteral("flooder"), QStringLiteral("forged"), port, secs, QStringLiteral("0"),
             QStringLiteral("127.0.0.21"), QStringLiteral("Fb"), QStringLiteral("Slo")});
        what = QStringLiteral("Fa and Fb, hosting nothing, streaming a host's relayed lines at Ivy and at Slo (reading 32 KB a second) as fast as their sockets take them");
    } else {
        // The kernel takes megabytes towards a slow reader before anything waits in the lobby:
        // relay-slow-host fills that with four addresses' worth in well under a minute.
        const int addresses = crowd ? 30 : slowHost ? 4 : 1;
        add({QStringLiteral("crowd"), port, QStringLiteral("20"), QString::number(addresses), QStringLiteral("8"),
             crowd ? QStringLiteral("60") : QStringLiteral("200"), secs, QStringLiteral("Cr")});
        if (attack.back()->Wait({QStringLiteral("READY")}, 120000).isEmpty())
            return false;
        attack.back()->Tell(QStringLiteral("go"));
        what = crowd      ? QStringLiteral("240 links on 127.0.0.20-49 (8 each) saying 10 lobby chat lines of 60 characters a second each")
               : slowHost ? QStringLiteral("32 links on 127.0.0.20-23 (8 each) saying 10 lobby chat lines of 200 characters a second each")
                          : QStringLiteral("8 links from 127.0.0.20 saying 10 lobby chat lines of 200 characters a second each");
    }
    const qint64 start = EarliestGo(attack, 60000);
    if (!start)
        return false;
    const long lobbyBefore = RssKb(lobbyPid);
    long lobbyPeak = lobbyBefore;
    std::vector<std::pair<int, long>> rssAt;   // seconds in, kB

    // Dot's table lines are numbered from 1, its lobby lines from 100,000.
    constexpr int lobbyFirst = 100000;
    std::map<int, qint64> sent;
    std::map<int, qint64> back;                          // back at Dot
    std::map<QString, std::map<int, qint64>> reached;    // lobby lines at Hal, Ivy, Lis
    std::vector<qint64> pageSent;
    std::vector<qint64> pageGot;
    qint64 connectSent = 0;
    Fates fates;   // who of the honest parts left, and when
    qint64 halWithdrawn = 0;
    std::vector<std::pair<qint64, qint64>> counts;   // Lis: time, others' chat lines so far
    std::vector<QString> ended(attack.size());
    QString sloRead;
    const qint64 floodEnd = start + qint64(a.seconds * 1e9);
    const qint64 giveUp = floodEnd + qint64(a.grace * 1e9);
    const qint64 step = qint64(a.every * 1e9);
    // relay-slow-host: Dot asks for its seat once lines wait for Slo in the lobby itself: 2.5 s
    // after the kernel's buffer towards Slo stopped growing, past a quarter of the lobby's bound
    // at this rate and before its stall limit (by connectAt at the latest).
    qint64 honestFrom = slowHost ? 0 : start;
    long unsentToSlo = 0;
    qint64 unsentGrew = start;
    long unsentAtConnect = 0;
    const qint64 pauseAt = start + qint64(a.pauseAt * 1e9);
    const qint64 pauseEnd = pauseAt + qint64(a.pauseFor * 1e9);
    bool paused = false;
    bool pauseOver = a.pauseFor <= 0;
    int next = 1;
    int nextPage = 1;
    qint64 nextSample = 0;
    qint64 nextCount = start;
    int nextRss = 10;
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    const auto fromDotOrLis = [&](const QString& line) {
        if (line.startsWith(QLatin1String("GONE ")))
            fates.Gone(line.section(u' ', 1, 1), at(line, 2));
        else if (line.startsWith(QLatin1String("NOHOST ")) && line.section(u' ', 1, 1).endsWith(QLatin1String("Hal")))
            halWithdrawn = halWithdrawn ? halWithdrawn : at(line, 2);
    };
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        if (!paused && !pauseOver && now >= pauseAt) {
            paused = true;
            if (!forged)
                resume.pids.push_back(pid_t(hal.p.processId()));
            resume.pids.push_back(pid_t(ivy.p.processId()));
            for (const pid_t pid : resume.pids)
                ::kill(pid, SIGSTOP);
        }
        if (paused && now >= pauseEnd) {
            paused = false;
            pauseOver = true;
            resume.Go();
        }
        if (slowHost && !connectSent && now >= nextSample) {
            const long unsent = LobbyUnsentTo(port.toInt(), QStringLiteral("127.0.0.5"));
            if (unsent > unsentToSlo) {
                unsentToSlo = unsent;
                unsentGrew = now;
            }
            if ((unsentToSlo > 0 && now >= unsentGrew + 2500000000LL) || now >= start + qint64(a.connectAt * 1e9)) {
                dot.Tell(QStringLiteral("connect Slo"));
                connectSent = honestFrom = now;
                unsentAtConnect = unsentToSlo;
            }
        }
        if (honestFrom && now < floodEnd && now >= honestFrom + next * step) {
            if (seated)
                dot.Tell(QStringLiteral("game %1").arg(next));
            dot.Tell(QStringLiteral("lobby %1").arg(lobbyFirst + next));
            ++next;
        }
        if (slowHost && honestFrom && now < floodEnd && now >= honestFrom + nextPage * 2000000000LL) {
            dot.Tell(QStringLiteral("page Lis"));
            ++nextPage;
        }
        if (now >= nextSample) {
            nextSample = now + 100000000;
            lobbyPeak = std::max(lobbyPeak, RssKb(lobbyPid));
        }
        if (pages && now >= start + nextRss * 1000000000LL && now <= floodEnd + 500000000) {
            rssAt.push_back({nextRss, RssKb(lobbyPid)});
            nextRss += 10;
        }
        if ((churn || crowd) && now >= nextCount && now <= floodEnd + 1000000000) {
            lis.Tell(QStringLiteral("count"));
            nextCount += 1000000000;
        }
        for (const QString& line : dot.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                sent[line.section(u' ', 1, 1).toInt()] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")) && line.section(u' ', 1, 1).toInt() < lobbyFirst)
                back[line.section(u' ', 1, 1).toInt()] = at(line, 2);
            else if (line.startsWith(QLatin1String("SP ")))
                pageSent.push_back(at(line, 2));
            else if (line.startsWith(QLatin1String("LOST ")))
                fates.Offline(QStringLiteral("Dot"), at(line, 1));
            else
                fromDotOrLis(line);
        }
        for (const QString& line : lis.Printed()) {
            if (line.startsWith(QLatin1String("R ")))
                reached[QStringLiteral("Lis")][line.section(u' ', 1, 1).toInt()] = at(line, 2);
            else if (line.startsWith(QLatin1String("P Dot ")))
                pageGot.push_back(at(line, 2));
            else if (line.startsWith(QLatin1String("COUNT ")))
                counts.push_back({at(line, 3), at(line, 2)});
            else if (line.startsWith(QLatin1String("LOST ")))
                fates.Offline(QStringLiteral("Lis"), at(line, 1));
            else
                fromDotOrLis(line);
        }
        for (auto* program : {&hal, &ivy}) {
            const QString who = program == &hal ? QStringLiteral("Hal") : QStringLiteral("Ivy");
            for (const QString& line : program->Printed()) {
                if (line.startsWith(QLatin1String("R ")))
                    reached[who][line.section(u' ', 1, 1).toInt()] = at(line, 2);
                else if (line.startsWith(QLatin1String("OFFLINE ")))
                    fates.Offline(who, at(line, 1));
            }
        }
        if (slo) {
            for (const QString& line : slo->Printed()) {
                if (line.startsWith(QLatin1String("LOST ")))
                    fates.Offline(QStringLiteral("Slo"), at(line, 1));
            }
        }
        for (size_t k = 0; k < attack.size(); ++k) {
            for (const QString& line : attack[k]->Printed()) {
                if (line.startsWith(QLatin1String("SENT")) || line.startsWith(QLatin1String("LOST"))
                    || line.startsWith(QLatin1String("CROWD")) || line.startsWith(QLatin1String("CHURN")))
                    ended[k] = line;
            }
        }
        // Done once the attack is over and every honest line is in, or can no longer come.
        if (now < floodEnd + 1000000000 || paused
            || !std::all_of(ended.begin(), ended.end(), [](const QString& e) { return !e.isEmpty(); }))
            continue;
        bool all = fates.Out(QStringLiteral("Dot")) || pageGot.size() >= pageSent.size() || fates.Out(QStringLiteral("Lis"));
        for (const auto& [k, t0] : sent) {
            if (k < lobbyFirst) {
                all = all && (back.count(k) || fates.Out(QStringLiteral("Hal")) || fates.Out(QStringLiteral("Dot")));
                continue;
            }
            for (const QString& who : {QStringLiteral("Hal"), QStringLiteral("Ivy"), QStringLiteral("Lis")})
                all = all && (reached[who].count(k) || fates.Out(who));
        }
        if (all)
            break;
    }
    const qint64 end = Now();
    resume.Go();
    if (slo) {
        slo->Tell(QStringLiteral("count"));
        sloRead = slo->Wait({QStringLiteral("READ")}, 5000);
    }
    QString halTook;
    QString ivyTook;
    if (forged) {
        hal.Tell(QStringLiteral("count"));
        ivy.Tell(QStringLiteral("count"));
        halTook = hal.Wait({QStringLiteral("COUNT")}, 5000).section(u' ', 1, 1);
        ivyTook = ivy.Wait({QStringLiteral("COUNT")}, 5000).section(u' ', 1, 1);
    }
    // The attackers leave: what the lobby keeps of them afterwards.
    std::vector<std::pair<int, long>> rssAfter;
    if (pages || crowd) {
        attack.clear();
        const qint64 left = Now();
        for (const int s : {1, 5, 10}) {
            while (Now() < left + s * 1000000000LL)
                ::usleep(50000);
            rssAfter.push_back({s, RssKb(lobbyPid)});
        }
    }

    const auto since = [start](qint64 t) { return Since(start, t); };
    const auto delays = [&](const std::map<int, qint64>& arrivals, bool lobbyLines) {
        Stats d;
        int missing = 0;
        int counted = 0;
        for (const auto& [k, t0] : sent) {
            if ((k >= lobbyFirst) != lobbyLines)
                continue;
            ++counted;
            const auto it = arrivals.find(k);
            if (it != arrivals.end())
                d.Add(it->second - t0);
            else
                ++missing;
        }
        QString text = d.Ms();
        if (missing)
            text += QStringLiteral("; %1 of %2 never arrived").arg(missing).arg(counted);
        return text;
    };
    std::printf("%s: %s, for %.0f s (times from its start)%s\n", qPrintable(kind), qPrintable(what), a.seconds,
                a.pauseFor > 0 ? qPrintable(QStringLiteral("; %1 stopped from %2 s to %3 s")
                                                .arg(forged ? QStringLiteral("Ivy") : QStringLiteral("Hal and Ivy"))
                                                .arg(a.pauseAt)
                                                .arg(a.pauseAt + a.pauseFor))
                               : "");
    std::printf("  Hal (hosting online, table shown%s): %s%s\n", seated ? ", Dot seated through the relay" : "",
                qPrintable(fates.Of(QStringLiteral("Hal"), start)), halWithdrawn ? qPrintable(QStringLiteral(" (its game withdrawn at ") + since(halWithdrawn) + u')') : "");
    std::printf("  Ivy (online, not hosting): %s\n", qPrintable(fates.Of(QStringLiteral("Ivy"), start)));
    if (slo)
        std::printf("  Slo (scripted, reading %d KB a second%s): %s; read %s bytes, %s lines\n", slowHost ? 8 : 32,
                    slowHost ? ", listed as hosting" : "", qPrintable(fates.Of(QStringLiteral("Slo"), start)),
                    qPrintable(sloRead.section(u' ', 1, 1)), qPrintable(sloRead.section(u' ', 2, 2)));
    for (const QString& who : {QStringLiteral("Dot"), QStringLiteral("Lis")}) {
        if (fates.Out(who))
            std::printf("  %s: %s\n", qPrintable(who), qPrintable(fates.Of(who, start)));
    }
    if (seated) {
        std::printf("  Dot's line at Hal's table every %.1f s, back to Dot through the relay: %s\n", a.every,
                    qPrintable(delays(back, false)));
        if (a.pauseFor > 0) {
            const bool survived = !fates.Out(QStringLiteral("Hal")) && !fates.Out(QStringLiteral("Dot")) && !halWithdrawn
                                  && !back.empty() && back.rbegin()->first == next - 1;
            std::printf("  the relayed game %s\n", survived ? "survived (the last line came back)" : "did NOT survive");
        }
    }
    if (slowHost && connectSent)
        std::printf("  Dot asked Slo for a seat at %s (the kernel then held %.0f KB for Slo, no longer growing); its"
                    " lobby lines from then on and its pages to Lis:\n",
                    qPrintable(since(connectSent)), unsentAtConnect / 1024.0);
    for (const QString& who : {QStringLiteral("Hal"), QStringLiteral("Ivy"), QStringLiteral("Lis")})
        std::printf("  Dot's lobby chat line every %.1f s until %s takes it: %s\n", a.every, qPrintable(who),
                    qPrintable(delays(reached[who], true)));
    if (!pageSent.empty()) {
        Stats d;
        for (size_t k = 0; k < pageSent.size() && k < pageGot.size(); ++k)
            d.Add(pageGot[k] - pageSent[k]);
        std::printf("  Dot's page every 2 s until Lis gets it: %s%s\n", qPrintable(d.Ms()),
                    pageGot.size() < pageSent.size()
                        ? qPrintable(QStringLiteral("; %1 of %2 never arrived").arg(pageSent.size() - pageGot.size()).arg(pageSent.size()))
                        : "");
    }
    if (counts.size() >= 2) {
        qint64 most = 0;
        for (size_t k = 1; k < counts.size(); ++k)
            most = std::max(most, counts[k].second - counts[k - 1].second);
        const double span = (counts.back().first - counts.front().first) / 1e9;
        std::printf("  lobby chat lines of others that Lis got: %.0f a second on average, %lld in its busiest second\n",
                    (counts.back().second - counts.front().second) / std::max(span, 1e-3), (long long)most);
    }
    if (forged)
        std::printf("  relayed lines the programs took: Hal %s, Ivy %s\n", qPrintable(halTook), qPrintable(ivyTook));
    for (size_t k = 0; k < ended.size(); ++k) {
        const QString& e = ended[k];
        const QByteArray who = attackers.value(int(k)).toLocal8Bit();
        const QStringList f = e.split(u' ');
        if (f[0] == QLatin1String("CROWD"))
            std::printf("  the crowd made %s lines, %.1f KB still waited in it at the end, %s links lost\n", qPrintable(f.value(1)),
                        f.value(2).toDouble() / 1024, qPrintable(f.value(3)));
        else if (f[0] == QLatin1String("CHURN"))
            std::printf("  loop %s: %s logins (%.1f a second), %s refused\n", who.constData(), qPrintable(f.value(1)),
                        f.value(1).toDouble() / a.seconds, qPrintable(f.value(2)));
        else if (f[0] == QLatin1String("SENT"))
            std::printf("  %s streamed %.1f MB, still connected\n", who.constData(), f.value(1).toDouble() / 1e6);
        else
            std::printf("  %s %s\n", who.constData(), e.isEmpty() ? "did not finish" : "was dropped");
    }
    QString rss = QStringLiteral("  lobby memory: %1 MB before any login, %2 MB at the start, peak %3 MB (+%4)")
                      .arg(lobbyFresh / 1024.0, 0, 'f', 1)
                      .arg(lobbyBefore / 1024.0, 0, 'f', 1)
                      .arg(lobbyPeak / 1024.0, 0, 'f', 1)
                      .arg((lobbyPeak - lobbyBefore) / 1024.0, 0, 'f', 1);
    if (!rssAt.empty()) {
        rss += QStringLiteral("; during:");
        for (const auto& [s, kb] : rssAt)
            rss += QStringLiteral(" %1 s %2 MB").arg(s).arg(kb / 1024.0, 0, 'f', 1);
    }
    if (!rssAfter.empty()) {
        rss += QStringLiteral("; after the attackers left:");
        for (const auto& [s, kb] : rssAfter)
            rss += QStringLiteral(" +%1 s %2 MB").arg(s).arg(kb / 1024.0, 0, 'f', 1);
    }
    std::printf("%s\n", qPrintable(rss));
    std::printf("  (the case took %.0f s after its start)\n", (end - start) / 1e9);
    std::fflush(stdout);
    return true;
}

} // namespace netbench
