#include "NetBench.h"
#include "Roles.h"

#include "app/App.h"
#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "protocol/cServer.h"
#include "protocol/pSocket.h"
#include "protocol/cSocket.h"
#include "shell/znkGlobals.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/TabPanel.h"
#include <QCoreApplication>

namespace netbench {

// online <port> <name> host|idle: the program as a player has it, its Login window online at the
// lobby on `port` as `name`, hosting with its table shown or only in the lobby. Prints "ONLINE"
// once there, "R <k> time" as it takes another player's lobby chat line "honest <k>", "OFFLINE
// time" when it loses the lobby; "count" prints "COUNT <relayed lines taken> time <lobby chat
// lines taken> <pages taken>". Hosting, it
// prints "T <k> time" as it takes a relayed player's table chat line "honest <k> ...", "chat <k>
// <length>" says such a line of `length` characters at its table ("SH <k> time"), and "bridges"
// prints "BRIDGES <bridges to relayed players> <players joined> time", "sockets" prints "SOCKETS
// <connections the table holds, joined or not> <places taken in the door's room> time", and
// "restart" stops hosting and hosts again on the same port as the Host button does, printing
// "RESTARTED <1 when listening again> <port> time"; "made" prints "MADE <bridges to relayed
// players made so far> <relayed lines taken> time".
int OnlineProgram(int port, const QString& name, bool hosting)
{
    using namespace znkGlobals;
    if (!App::StartUp())
        return 1;
    Login* login = Login::Instance();
    PlixSocket* link = login->PlixSock();
    link->SetAddress(QStringLiteral("127.0.0.1"));
    link->SetPort(port);
    login->ConnectPanel()->SetValue(hosting ? 1 : 0);
    (hosting ? login->HostName() : login->JoinName())->setText(name);
    if (hosting)
        login->MaxPref_Action(2);   // four players: seats for the relayed ones
    // After the window's own handler: the line has been taken.
    static qint64 relayed = 0;
    static qint64 chat = 0;
    static qint64 pages = 0;
    static qint64 bridgesMade = 0;
    QObject::connect(link, &PlixSocket::CmdReceived, login, [](const QString& c, const QString& d) {
        // A bridge is made only for a relayed line; one not seen before is marked as it is counted.
        if (c == RelayLine::Command && HostSocket) {
            for (pSocket* bridge : HostSocket->pSocks) {
                if (!bridge->property("counted").toBool()) {
                    bridge->setProperty("counted", true);
                    ++bridgesMade;
                }
            }
        }
        chat += c == QLatin1String("ChatMe") && d.count(u'|') >= 2;
        pages += c == QLatin1String("Pageer");
        const int k = c == QLatin1String("ChatMe") ? HonestNumber(d.section(u'|', 2)) : -1;
        if (k >= 0)
            Say(QStringLiteral("R %1 %2").arg(k).arg(Now()));
        relayed += c == RelayLine::Command;
        const qsizetype chat = c == RelayLine::Command ? d.indexOf(QLatin1String("|Host|Chat|")) : -1;
        const int t = chat >= 0 ? HonestNumber(d.mid(chat + 11)) : -1;
        if (t >= 0)
            Say(QStringLiteral("T %1 %2").arg(t).arg(Now()));
    });
    QObject::connect(link, &PlixSocket::Disconnected, login, [] { Say(QStringLiteral("OFFLINE %1").arg(Now())); });
    login->Online()->Push();
    if (!Until([] { return isOnline; }, 10000))
        return 1;
    if (hosting) {
        login->HostButton_Action();
        if (!HostSocket->IsListening())
            return 1;
        Game::Instance()->show();
    }
    Say(QStringLiteral("ONLINE"));
    Commands commands([login, hosting](const QString& line) {
        const QStringList f = line.split(u' ');
        if (line == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (line == QLatin1String("count")) {
            Say(QStringLiteral("COUNT %1 %2 %3 %4").arg(relayed).arg(Now()).arg(chat).arg(pages));
        } else if (line == QLatin1String("bridges") && HostSocket) {
            Say(QStringLiteral("BRIDGES %1 %2 %3").arg(HostSocket->pSocks.size()).arg(HostSocket->cSocks.size()).arg(Now()));
        } else if (line == QLatin1String("made")) {
            Say(QStringLiteral("MADE %1 %2 %3").arg(bridgesMade).arg(relayed).arg(Now()));
        } else if (line == QLatin1String("sockets") && HostSocket) {
            const qsizetype held = HostSocket->findChildren<cSocket*>(Qt::FindDirectChildrenOnly).size();
            Say(QStringLiteral("SOCKETS %1 %2 %3").arg(held).arg(HostSocket->WaitingCount()).arg(Now()));
        } else if (line == QLatin1String("restart") && HostSocket && hosting) {
            const int port = HostSocket->Port();
            login->HostButton_Action();
            login->HostPort()->setText(QString::number(port));
            login->HostButton_Action();
            Game::Instance()->show();
            Say(QStringLiteral("RESTARTED %1 %2 %3").arg(HostSocket->IsListening() ? 1 : 0).arg(HostSocket->Port()).arg(Now()));
        } else if (f.size() == 3 && f[0] == QLatin1String("chat") && HostSocket) {
            Say(QStringLiteral("SH %1 %2").arg(f[1]).arg(Now()));
            SendChat(PlayerList[0], HonestText(f[1].toInt(), f[2].toInt()));
        }
    });
    return QCoreApplication::exec();
}

} // namespace netbench
