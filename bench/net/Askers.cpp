#include "NetBench.h"
#include "Roles.h"

#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include <QCoreApplication>

namespace netbench {

// askers <port> <first> <addresses> <per address> <host> <prefix>: lobby clients, `per address`
// from each of `addresses` loopback addresses from 127.0.0.<first> on, named <prefix>1, 2, ...
// Once told "go" each asks `host` for a seat through the relay (`GameOn|host|Host|Connect`) and
// says nothing more: whenever the host ends that bridge (`GameOn|host|Client|Disconnect`) it asks
// again, until told "stop". Prints "READY", "GO time"; "count" prints "ASKED <requests> <bridges
// opened> <bridges ended> <links lost> time".
int Askers(int port, int first, int addresses, int perAddress, const QString& host, const QString& prefix)
{
    std::vector<std::unique_ptr<PlixSocket>> links;
    bool asking = false;
    qint64 asked = 0;
    qint64 opened = 0;
    qint64 ended = 0;
    qint64 lost = 0;
    const QString head = host + QStringLiteral("|Client|");
    for (int a = 0; a < addresses; ++a) {
        for (int k = 0; k < perAddress; ++k) {
            auto sock = std::make_unique<PlixSocket>();
            if (!LobbyLogin(*sock, port, prefix + QString::number(links.size() + 1), QStringLiteral("127.0.0.%1").arg(first + a), 20000))
                return 1;
            PlixSocket* s = sock.get();
            QObject::connect(s, &PlixSocket::Disconnected, s, [&lost] { ++lost; });
            QObject::connect(s, &PlixSocket::CmdReceived, s, [&, s](const QString& c, const QString& data) {
                const QString d = data.mid(1);
                if (c != RelayLine::Command || !d.startsWith(head))
                    return;
                const QString kind = d.section(u'|', 2, 2);
                if (kind == QLatin1String("Connected")) {
                    ++opened;
                } else if (kind == QLatin1String("Disconnect")) {
                    ++ended;
                    if (asking) {
                        ++asked;
                        s->Send(RelayLine::HostConnect(host));
                    }
                }
            });
            links.push_back(std::move(sock));
        }
    }
    Commands commands([&](const QString& line) {
        if (line == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (line == QLatin1String("go")) {
            asking = true;
            Say(QStringLiteral("GO %1").arg(Now()));
            for (const auto& s : links) {
                ++asked;
                s->Send(RelayLine::HostConnect(host));
            }
        } else if (line == QLatin1String("stop")) {
            asking = false;
        } else if (line == QLatin1String("count")) {
            Say(QStringLiteral("ASKED %1 %2 %3 %4 %5").arg(asked).arg(opened).arg(ended).arg(lost).arg(Now()));
        }
    });
    Say(QStringLiteral("READY"));
    return QCoreApplication::exec();
}

} // namespace netbench
