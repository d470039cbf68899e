#include "NetBench.h"
#include "Roles.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace netbench {

// ---- The other end of the loopback round trip: sends back what it gets, at once.

int Echo(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(5000))
        return 1;
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(&s, &QTcpSocket::readyRead, &s, [&] {
        s.write(s.readAll());
        s.flush();
    });
    QObject::connect(&s, &QTcpSocket::disconnected, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

} // namespace netbench
