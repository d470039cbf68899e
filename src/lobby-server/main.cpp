/*
 * Reads the listen port, listen address and minimum client version from the command line and
 * checks each one. It then runs a LobbyServer on that address until the event loop ends. Bad input
 * exits with 2 and a failed listen exits with 1.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>
#include <algorithm>
#include <limits>

#include "LobbyServer.h"

// The stand-in lobby server: for trying the lobby on one machine and for the tests.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillory-lobby"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Stand-in lobby server for Quillory (not a public service)"));
    cli.addHelpOption();
    // The default port is 6899; 0 lets the system pick a free one.
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Port to listen on (0: any free port)."), QStringLiteral("port"),
                                  QStringLiteral("6899"));
    const QCommandLineOption address({QStringLiteral("a"), QStringLiteral("address")},
                                     QStringLiteral("Address to listen on."), QStringLiteral("address"),
                                     QStringLiteral("127.0.0.1"));
    const QCommandLineOption minimum(QStringLiteral("min-version"),
                                     QStringLiteral("Refuse clients whose version number is lower."),
                                     QStringLiteral("number"), QStringLiteral("0"));
    cli.addOptions({port, address, minimum});
    cli.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    // toUInt fails on anything that is not an unsigned number. Values above 65535 are refused
    // next, because the quint16 cast would wrap them: 70000 would become 4464.
    const uint portNumber = cli.value(port).toUInt(&portOk);
    // An address that does not parse gives a null QHostAddress.
    const QHostAddress listenOn(cli.value(address));
    if (!portOk || portNumber > 65535 || listenOn.isNull()) {
        err << "quillory-lobby: bad port or address\n";
        return 2;
    }
    // Digits only: toInt alone would let a sign or blanks through, and no version is negative.
    const QString minimumText = cli.value(minimum);
    const bool digitsOnly = !minimumText.isEmpty() && std::all_of(minimumText.cbegin(), minimumText.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    bool minimumOk = false;
    // Digits alone can still overflow an int: "99999999999" passes the digit check, but toInt
    // fails and minimumOk stays false.
    const int minimumVersion = minimumText.toInt(&minimumOk);
    if (!digitsOnly || !minimumOk) {
        err << "quillory-lobby: bad minimum version \"" << minimumText << "\" (a whole number from 0 to " << std::numeric_limits<int>::max() << ")\n";
        return 2;
    }
    LobbyServer server;
    server.MinimumVersion = minimumVersion;
    if (!server.listen(listenOn, quint16(portNumber))) {
        err << "quillory-lobby: " << server.errorString() << '\n';
        return 1;
    }
    // serverPort reports the port actually bound, so with port 0 the printed port is the one
    // chosen. Qt::endl flushes the line at once.
    out << "quillory-lobby: stand-in lobby listening on " << listenOn.toString() << ':' << server.serverPort() << Qt::endl;
    return app.exec();
}
