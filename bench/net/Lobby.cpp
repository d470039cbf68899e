#include "NetBench.h"
#include "Roles.h"

#include "LobbyServer.h"
#include <QCoreApplication>
#include <QHostAddress>

namespace netbench {

int Lobby()
{
    LobbyServer server;
    if (!server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 1;
    Say(QStringLiteral("PORT %1").arg(server.serverPort()));
    Commands commands([](const QString& line) {
        if (line == QLatin1String("quit"))
            QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

} // namespace netbench
