#include "NetBench.h"
#include "Roles.h"

#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/SeedStamp.h"
#include "shell/znkGlobals.h"
#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace netbench {

// sitter <host port> <name> <from> [rejoin]: a player at the host's table directly, from the
// loopback address `from`, joining as the program does: the hello on the connect, the
// identification on the host's answer, seated once its AddP comes.
// Without "rejoin" it sits down at once and prints "READY" when seated; "game <k>" says "honest <k>"
// at the table ("S <k> time"), "E <k> time" when it comes back; "LOST time" if the host drops it;
// "count" prints "COUNT <others' chat lines taken> time".
// With "rejoin" it prints "READY" at once; "cycle <k>" sits down ("J0 <k> time"), then drops the
// connection and joins again in the same turn of its loop ("T <k> time" at the drop), "J <k> time"
// once seated again, and leaves; "F <k> time <why>" when the host refuses or ends either join, or
// nothing is seated within 10 s.
int Sitter(int hostPort, const QString& name, const QString& from, bool rejoin)
{
    int current = -1;
    bool again = false;   // rejoin: the second join of the cycle
    bool seated = false;
    QString refused;
    qint64 others = 0;
    QPointer<PlixSocket> table;
    QTimer deadline;
    deadline.setSingleShot(true);
    const QString own = QLatin1Char('[') + name + QStringLiteral("] ");

    const auto fail = [&](const QString& why) {
        deadline.stop();
        Say(QStringLiteral("F %1 %2 %3").arg(current).arg(Now()).arg(why));
        current = -1;
    };
    std::function<void()> join;
    join = [&] {
        auto* sock = new PlixSocket;
        table = sock;
        seated = false;
        refused.clear();
        QObject::connect(sock, &PlixSocket::ZNKConnected, sock, [sock, name] { sock->Send(GameLine::Usr2(name)); });
        // A refusal comes in the clear, before the host closes.
        QObject::connect(sock, &PlixSocket::ErrReceived, sock, [&](const QString& text) { refused = QStringLiteral("Err:") + text; });
        QObject::connect(sock, &PlixSocket::CmdReceived, sock, [&, sock](const QString& c, const QString& d) {
            if ((c + d).startsWith(QLatin1String("Err:"))) {
                refused = c + d;
                return;
            }
            if (!seated && c == GameLine::Head::Chat && d.startsWith(GameLine::Connected())) {
                const QString stamp = SeedStamp::Now();
                sock->Send(GameLine::Usr3(name, stamp, QStringLiteral("0")));
                sock->SeedLink(stamp);
                return;
            }
            if (!seated && c == GameLine::Head::AddP && znkGlobals::SameText(d, name)) {
                seated = true;
                if (!rejoin) {
                    Say(QStringLiteral("READY"));
                    return;
                }
                if (!again) {
                    Say(QStringLiteral("J0 %1 %2").arg(current).arg(Now()));
                    // The drop and the new join in one turn, as a player's copy that finds its
                    // link gone and connects again at once.
                    again = true;
                    Say(QStringLiteral("T %1 %2").arg(current).arg(Now()));
                    sock->Close();
                    sock->deleteLater();
                    join();
                    return;
                }
                Say(QStringLiteral("J %1 %2").arg(current).arg(Now()));
                deadline.stop();
                current = -1;
                sock->Close();
                sock->deleteLater();
                return;
            }
            others += c == GameLine::Head::Chat && d.startsWith(u'[') && !d.startsWith(own);
            if (!rejoin && c == GameLine::Head::Chat && d.startsWith(own)) {
                const int k = HonestNumber(d.mid(own.size()));
                if (k >= 0)
                    Say(QStringLiteral("E %1 %2").arg(k).arg(Now()));
            }
        });
        QObject::connect(sock, &PlixSocket::Disconnected, sock, [&, sock] {
            if (!rejoin)
                Say(QStringLiteral("LOST %1").arg(Now()));
            else if (current >= 0 && table == sock)
                fail(refused.isEmpty() ? QStringLiteral("closed by the host") : QStringLiteral("refused (%1)").arg(refused));
            sock->deleteLater();
        });
        sock->Socket()->bind(QHostAddress(from));
        sock->Socket()->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(hostPort));
    };
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&] {
        if (current < 0)
            return;
        fail(QStringLiteral("not seated within 10 s"));
        if (table) {
            table->Close();
            table->deleteLater();
        }
    });
    Commands commands([&](const QString& line) {
        const QStringList f = line.split(u' ');
        if (f[0] == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (f.size() == 2 && f[0] == QLatin1String("game") && table) {
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            table->Send(GameLine::Chat(QStringLiteral("honest ") + f[1]));
        } else if (f[0] == QLatin1String("count")) {
            Say(QStringLiteral("COUNT %1 %2").arg(others).arg(Now()));
        } else if (f.size() == 2 && f[0] == QLatin1String("cycle") && rejoin && current < 0) {
            current = f[1].toInt();
            again = false;
            deadline.start(10000);
            join();
        }
    });
    if (rejoin)
        Say(QStringLiteral("READY"));
    else
        join();
    return QCoreApplication::exec();
}

} // namespace netbench
