#include "NetBench.h"
#include "Roles.h"

#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "protocol/SeedStamp.h"
#include "shell/znkGlobals.h"
#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace netbench {

// joiner <port> <name> <from> <host> [host port [delay]]: an honest player who joins `host`'s table
// when told "try <k>" and leaves it again once seated, so that every try is a fresh join: through
// the lobby's relay as a current copy does (logged in to the lobby on `port` from the loopback
// address `from`: the request, the hello, the identification), or, given the host's own port
// (0: none), directly from `from` (the identification at once). Given a delay in ms, it is as far
// away as a real player: it answers every line of the join (the lobby's and the host's) so late,
// and directly it joins as the program does, the hello on the connect and the identification on
// the host's answer. Prints "READY", then for each try "T <k> time", and "J <k> time" once its
// seat is announced (AddP with its name), or "F <k> time <why>" when the host ends the join first
// or nothing is seated within 10 s.
int Joiner(int port, const QString& name, const QString& from, const QString& host, int hostPort, int delay)
{
    const bool direct = hostPort > 0;
    enum Phase { Idle, Asking, Hello, Identifying, Leaving };
    Phase phase = Idle;
    int current = 0;
    QObject guard;
    // An answer `delay` ms after the line it answers, unless the try has ended meanwhile.
    const auto answer = [&](std::function<void()> send) {
        if (delay <= 0) {
            send();
            return;
        }
        const int k = current;
        const Phase expected = phase;
        QTimer::singleShot(delay, &guard, [&, k, expected, send] {
            if (current == k && phase == expected)
                send();
        });
    };
    const auto fail = [&](const QString& why) {
        Say(QStringLiteral("F %1 %2 %3").arg(current).arg(Now()).arg(why));
        phase = Idle;
    };
    QTimer deadline;
    deadline.setSingleShot(true);

    // Through the relay: one lobby link for every try.
    PlixSocket lobby;
    const QString head = host + QStringLiteral("|Client|");
    if (!direct) {
        if (!LobbyLogin(lobby, port, name, from, 20000))
            return 1;
        QObject::connect(&lobby, &PlixSocket::Disconnected, &lobby, [] { Say(QStringLiteral("LOST %1").arg(Now())); });
        QObject::connect(&lobby, &PlixSocket::CmdReceived, &lobby, [&](const QString& c, const QString& data) {
            const QString d = data.mid(1);
            if (c != RelayLine::Command || !d.startsWith(head))
                return;
            const QString rest = d.mid(head.size());
            if (phase == Asking && rest.startsWith(QLatin1String("Connected"))) {
                phase = Hello;
                answer([&] { lobby.Send(RelayLine::ToHost(host, GameLine::Usr2(name))); });
            } else if (phase == Hello && rest.startsWith(QLatin1String("Chat|*Connected"))) {
                phase = Identifying;
                answer([&] { lobby.Send(RelayLine::ToHost(host, GameLine::Usr3(name, QStringLiteral("0"), QStringLiteral("27")))); });
            } else if (phase == Identifying && rest == QStringLiteral("AddP|") + name) {
                Say(QStringLiteral("J %1 %2").arg(current).arg(Now()));
                deadline.stop();
                phase = Leaving;
                lobby.Send(RelayLine::HostDisconnect(host));
            } else if (rest.startsWith(QLatin1String("Err:")) && phase != Idle && phase != Leaving) {
                deadline.stop();
                fail(QStringLiteral("refused (%1)").arg(rest));
            } else if (rest.startsWith(QLatin1String("Disconnect"))) {
                if (phase != Idle && phase != Leaving) {
                    deadline.stop();
                    fail(QStringLiteral("ended by the host"));
                }
                phase = Idle;
            }
        });
    }

    // Directly: a connection of its own for every try.
    QPointer<PlixSocket> table;
    const auto joinDirect = [&] {
        auto* sock = new PlixSocket;
        table = sock;
        const auto identify = [sock, name] {
            const QString stamp = SeedStamp::Now();
            sock->Send(GameLine::Usr3(name, stamp, QStringLiteral("0")));
            sock->SeedLink(stamp);
        };
        if (delay <= 0)
            sock->SetHashType(QStringLiteral("B"));
        QObject::connect(sock, &PlixSocket::ZNKConnected, sock, [&, sock, identify] {
            if (delay <= 0) {
                identify();
                return;
            }
            // The hello rides right behind the connect, as a real one does behind the handshake.
            phase = Hello;
            sock->Send(GameLine::Usr2(name));
        });
        QObject::connect(sock, &PlixSocket::CmdReceived, sock, [&, sock, identify](const QString& c, const QString& d) {
            if (phase == Hello && c == GameLine::Head::Chat && d.startsWith(QLatin1String("*Connected"))) {
                phase = Identifying;
                QPointer<PlixSocket> alive(sock);
                answer([alive, identify] {
                    if (alive)
                        identify();
                });
                return;
            }
            if (phase == Identifying && c == GameLine::Head::AddP && znkGlobals::SameText(d, name)) {
                Say(QStringLiteral("J %1 %2").arg(current).arg(Now()));
                deadline.stop();
                phase = Idle;
                sock->Close();
                sock->deleteLater();
            }
        });
        auto refused = std::make_shared<QString>();
        QObject::connect(sock, &PlixSocket::ErrReceived, sock, [refused](const QString& text) { *refused = text; });
        QObject::connect(sock, &PlixSocket::Disconnected, sock, [&, sock, refused] {
            if (phase == Hello || phase == Identifying) {
                deadline.stop();
                fail(refused->isEmpty() ? QStringLiteral("closed by the host") : QStringLiteral("refused (Err:%1)").arg(*refused));
            }
            sock->deleteLater();
        });
        phase = Identifying;
        sock->Socket()->bind(QHostAddress(from));
        sock->Socket()->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(hostPort));
    };

    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&] {
        if (phase == Idle || phase == Leaving)
            return;
        // Where it waited: for the lobby's Connected, for the host's answer to the hello, or for
        // the seat after identifying (directly also while connecting).
        fail(QStringLiteral("not seated within 10 s (%1)")
                 .arg(phase == Asking ? QStringLiteral("no Connected from the lobby")
                      : phase == Hello ? QStringLiteral("no answer to the hello")
                                       : QStringLiteral("no seat after identifying")));
        if (direct) {
            if (table) {
                table->Close();
                table->deleteLater();
            }
        } else {
            phase = Leaving;
            lobby.Send(RelayLine::HostDisconnect(host));
        }
    });
    Commands commands([&](const QString& line) {
        const QStringList f = line.split(u' ');
        if (f[0] == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (f.size() == 2 && f[0] == QLatin1String("try")) {
            current = f[1].toInt();
            Say(QStringLiteral("T %1 %2").arg(current).arg(Now()));
            deadline.start(10000);
            if (direct) {
                joinDirect();
            } else {
                phase = Asking;
                lobby.Send(RelayLine::HostConnect(host));
            }
        }
    });
    Say(QStringLiteral("READY"));
    return QCoreApplication::exec();
}

} // namespace netbench
