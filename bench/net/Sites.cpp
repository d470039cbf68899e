#include "NetBench.h"
#include "Roles.h"

#include "protocol/PlixSocket.h"
#include <QTcpSocket>
#include <map>

namespace netbench {

// sites <port> <to> <prefix> <sources...>: one lobby client from each source address, logged in
// one after the other to the lobby at `to`:`port` as <prefix><n>, each staying once in, reading
// and dropping whatever comes. Prints "READY <in> <refusals: code=count ...>", then keeps its
// links until the driver says anything.
int Sites(int port, const QString& to, const QString& prefix, const QStringList& sources)
{
    std::vector<std::unique_ptr<PlixSocket>> in;
    std::map<QString, int> refused;
    for (const QString& source : sources) {
        auto sock = std::make_unique<PlixSocket>();
        QString code;
        const auto told = QObject::connect(sock.get(), &PlixSocket::ErrReceived, sock.get(), [&code](const QString& text) { code = text; });
        const bool online = LobbyLogin(*sock, port, prefix + QString::number(in.size() + 1), source, 5000, {}, to);
        QObject::disconnect(told);
        if (online) {
            in.push_back(std::move(sock));
        } else {
            ++refused[code.isEmpty() ? QStringLiteral("none") : code];
        }
    }
    QStringList codes;
    for (const auto& [code, n] : refused)
        codes << QStringLiteral("%1=%2").arg(code).arg(n);
    Say(QStringLiteral("READY %1 %2").arg(in.size()).arg(codes.join(u' ')));
    std::vector<int> fds;
    for (const auto& sock : in)
        fds.push_back(int(sock->Socket()->socketDescriptor()));
    Linger(fds);
    return 0;
}

} // namespace netbench
