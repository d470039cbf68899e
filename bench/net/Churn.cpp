#include "NetBench.h"
#include "Roles.h"

#include "protocol/PlixSocket.h"
#include <QTcpSocket>

namespace netbench {

// churn <port> <from> <seconds> <lines> <prefix>: logs in from `from`, says `lines` lobby chat
// lines in one write, leaves once the last of them came back, and again, until the time is up (a
// refused login is tried again at once). Prints "GO time", then "CHURN <logins> <refused>".
int Churn(int port, const QString& from, double seconds, int lines, const QString& prefix)
{
    const qint64 start = Now();
    Say(QStringLiteral("GO %1").arg(start));
    const qint64 end = start + qint64(seconds * 1e9);
    int logins = 0;
    int refused = 0;
    for (int round = 0; Now() < end; ++round) {
        PlixSocket sock;
        if (!LobbyLogin(sock, port, prefix + QString::number(round), from, 2000)) {
            ++refused;
            continue;
        }
        ++logins;
        QStringList said;
        for (int k = 0; k < lines; ++k)
            said << QStringLiteral("ChatMe|churn %1 line %2").arg(round).arg(k);
        // Leaves once the lobby has passed its last line on (it comes back too), so that every
        // line reaches the others.
        const QString last = said.last().mid(7);
        bool passed = false;
        QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&](const QString& c, const QString& d) {
            passed = passed || (c == QLatin1String("ChatMe") && d.endsWith(last));
        });
        sock.Send(said.join(u'\r'));
        Until([&] { return passed || sock.Socket()->state() == QAbstractSocket::UnconnectedState; }, 2000);
        sock.Socket()->disconnectFromHost();
        Until([&] { return sock.Socket()->state() == QAbstractSocket::UnconnectedState; }, 1000);
    }
    Say(QStringLiteral("CHURN %1 %2").arg(logins).arg(refused));
    return 0;
}

} // namespace netbench
