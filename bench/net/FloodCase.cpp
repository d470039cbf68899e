#include "NetBench.h"
#include "Cases.h"

#include <cstdio>

namespace netbench {

// One flood case against a fresh receiver: its growth while the flooder streams.
bool FloodCase(const QString& self, const QString& kind, double seconds, qint64 rate)
{
    const bool lobby = kind.startsWith(QLatin1String("lobby"));
    const bool joins = kind != QLatin1String("usr2") && !lobby;
    std::unique_ptr<Child> receiver = lobby
        ? std::make_unique<Child>(self, QStringList{QStringLiteral("lobby")})
        : std::make_unique<Child>(self, QStringList{QStringLiteral("host"), joins ? QStringLiteral("1") : QStringLiteral("0"), QString()});
    const QString port = receiver->Wait({QStringLiteral("PORT")}).section(u' ', 1);
    if (port.isEmpty())
        return false;
    std::unique_ptr<Child> listeners;
    if (kind == QLatin1String("lobby-chat")) {
        listeners = std::make_unique<Child>(self, QStringList{QStringLiteral("listeners"), port, QStringLiteral("20")});
        if (listeners->Wait({QStringLiteral("READY")}, 20000).isEmpty())
            return false;
    }
    const qint64 pid = receiver->p.processId();
    const long before = RssKb(pid);
    long peak = before;
    Child flooder(self, {QStringLiteral("flooder"), kind, port, QString::number(seconds), QString::number(rate)});
    QElapsedTimer t;
    t.start();
    while (flooder.p.state() != QProcess::NotRunning && t.elapsed() < qint64(seconds * 1000) + 30000) {
        flooder.p.waitForFinished(100);
        peak = std::max(peak, RssKb(pid));
    }
    const QString end = flooder.Wait({QStringLiteral("SENT"), QStringLiteral("LOST")}, 1000);
    const double mb = end.startsWith(QLatin1String("SENT")) ? end.section(u' ', 1).toDouble() / 1e6 : 0;
    QString heard;
    if (listeners) {
        listeners->p.closeWriteChannel();
        heard = QStringLiteral(", listeners dropped: ") + listeners->Wait({QStringLiteral("LISTENERS")}, 5000).section(u' ', 2);
    }
    std::printf("%-10s %5.1f s%s: receiver %6.1f MB at the start, grew by at most %7.1f MB; sender %s%s\n",
                qPrintable(kind), seconds, rate > 0 ? qPrintable(QStringLiteral(" at %1 MB/s").arg(rate / 1e6)) : "",
                before / 1024.0, (peak - before) / 1024.0,
                end.startsWith(QLatin1String("SENT")) ? qPrintable(QStringLiteral("streamed %1 MB, still connected").arg(mb, 0, 'f', 1))
                                                       : "was dropped",
                qPrintable(heard));
    std::fflush(stdout);
    return true;
}

} // namespace netbench
