#include "NetBench.h"
#include "Roles.h"

#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "shell/znkGlobals.h"
#include <QCoreApplication>

namespace netbench {

// lobbyist <port> <name> <from> [host]: a lobby client with the chat on, connected from the
// loopback address `from`; given a host, seated at its table through the relay. "lobby <k>" sends
// the lobby chat line "honest <k>", "game <k>" the same to the table; each printed as "S <k>
// time". Prints "READY", then "E <k> time" when its own line comes back, "R <k> time" for
// another's, "GONE <name> time" and "NOHOST <name> time" as the lobby withdraws a player or a
// game, "LOST time" when its own link is lost. "page <name>" pages that player ("SP <n> time",
// n counting from 1), and a page that comes is "P <from> time"; "connect <host>" asks a host for
// a seat through the relay ("SC time"), as a joining program's first line; "count" prints "COUNT
// <lines> <others' chat lines> time", every line taken so far. Seated, "long <k> <length>" says
// "honest <k> ..." of `length` characters at the table ("S <k> time"), and the host's own such
// line is "H <k> time". "endgame" lists a game under its own name and withdraws it (its own NoHost
// is printed as any other).
int Lobbyist(int port, const QString& name, const QString& from, const QString& host)
{
    PlixSocket sock;
    QObject::connect(&sock, &PlixSocket::Disconnected, &sock, [] { Say(QStringLiteral("LOST %1").arg(Now())); });
    if (!LobbyLogin(sock, port, name, from))
        return 1;
    sock.Send(QStringLiteral("ChatMe"));
    if (!host.isEmpty() && !RelayJoin(sock, host, name))
        return 1;
    const QString echo = host + QStringLiteral("|Client|Chat|[") + name + QStringLiteral("] ");
    qint64 lines = 0;
    qint64 chat = 0;
    int pages = 0;
    QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&](const QString& c, const QString& data) {
        const QString d = data.mid(1);
        ++lines;
        if (c == QLatin1String("ChatMe") && d.contains(u'|') && !znkGlobals::SameText(d.section(u'|', 0, 0), name))
            ++chat;
        if (c == QLatin1String("Pageer")) {
            Say(QStringLiteral("P %1 %2").arg(d).arg(Now()));
        } else if (c == QLatin1String("ChatMe")) {
            const int k = HonestNumber(d.section(u'|', 1));
            const bool own = znkGlobals::SameText(d.section(u'|', 0, 0), name);
            if (k >= 0)
                Say(QStringLiteral("%1 %2 %3").arg(own ? QStringLiteral("E") : QStringLiteral("R")).arg(k).arg(Now()));
        } else if (c == RelayLine::Command && !host.isEmpty() && d.startsWith(echo)) {
            const int k = HonestNumber(d.mid(echo.size()));
            if (k >= 0)
                Say(QStringLiteral("E %1 %2").arg(k).arg(Now()));
        } else if (c == RelayLine::Command && !host.isEmpty() && d.startsWith(host + QStringLiteral("|Client|Chat|["))) {
            const int k = HonestNumber(d.section(QLatin1String("] "), 1));
            if (k >= 0)
                Say(QStringLiteral("H %1 %2").arg(k).arg(Now()));
        } else if (c == QLatin1String("NoLine") || c == QLatin1String("NoHost")) {
            const QString word = c == QLatin1String("NoLine") ? QStringLiteral("GONE") : QStringLiteral("NOHOST");
            Say(QStringLiteral("%1 %2 %3").arg(word, d).arg(Now()));
        }
    });
    Commands commands([&](const QString& line) {
        const QStringList f = line.split(u' ');
        if (f[0] == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (f.size() == 2 && (f[0] == QLatin1String("lobby") || f[0] == QLatin1String("game"))) {
            const QString text = QStringLiteral("honest ") + f[1];
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(f[0] == QLatin1String("lobby") ? QStringLiteral("ChatMe|") + text
                                                     : RelayLine::ToHost(host, GameLine::Chat(text)));
        } else if (f.size() == 3 && f[0] == QLatin1String("long")) {
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(RelayLine::ToHost(host, GameLine::Chat(HonestText(f[1].toInt(), f[2].toInt()))));
        } else if (f.size() == 2 && f[0] == QLatin1String("page")) {
            Say(QStringLiteral("SP %1 %2").arg(++pages).arg(Now()));
            sock.Send(QStringLiteral("Pageer|") + f[1]);
        } else if (f.size() == 2 && f[0] == QLatin1String("connect")) {
            Say(QStringLiteral("SC %1").arg(Now()));
            sock.Send(RelayLine::HostConnect(f[1]));
        } else if (f[0] == QLatin1String("endgame")) {
            sock.Send(QStringLiteral("HostMe|*0|1|0|0|0|0|0|0|4"));
            sock.Send(QStringLiteral("NoHost"));
        } else if (f[0] == QLatin1String("count")) {
            Say(QStringLiteral("COUNT %1 %2 %3").arg(lines).arg(chat).arg(Now()));
        }
    });
    Say(QStringLiteral("READY"));
    return QCoreApplication::exec();
}

} // namespace netbench
