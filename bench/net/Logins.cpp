#include "NetBench.h"
#include "Roles.h"

#include "protocol/PlixSocket.h"
#include <QTcpSocket>
#include <unistd.h>

namespace netbench {

// logins <port> <to> <from> <count> <every ms> <prefix>: once told "go", `count` logins to the
// lobby at `to`:`port` from `from`, one every `every` ms, each leaving again once answered. Prints
// "GO time", then for each "LOGIN <k> <ns from the connect to the answer> <Online, the refusal's
// code, or none>", then "DONE".
int Logins(int port, const QString& to, const QString& from, int count, int everyMs, const QString& prefix)
{
    Say(QStringLiteral("READY"));
    if (ReadCommand() != "go")
        return 0;
    const qint64 start = Now();
    Say(QStringLiteral("GO %1").arg(start));
    for (int k = 0; k < count; ++k) {
        const qint64 due = start + qint64(k) * everyMs * 1000000;
        if (const qint64 wait = due - Now(); wait > 0)
            ::usleep(useconds_t(wait / 1000));
        PlixSocket sock;
        QString code;
        QObject::connect(&sock, &PlixSocket::ErrReceived, &sock, [&code](const QString& text) { code = text; });
        const qint64 t0 = Now();
        const bool in = LobbyLogin(sock, port, prefix + QString::number(k + 1), from, 5000, {}, to);
        const qint64 t1 = Now();
        Say(QStringLiteral("LOGIN %1 %2 %3").arg(k).arg(t1 - t0).arg(in ? QStringLiteral("Online") : code.isEmpty() ? QStringLiteral("none") : code));
        sock.Socket()->disconnectFromHost();
        Until([&] { return sock.Socket()->state() == QAbstractSocket::UnconnectedState; }, 1000);
    }
    Say(QStringLiteral("DONE"));
    return 0;
}

} // namespace netbench
