#include "gamewindow/Game.h"

#include <QCursor>
#include <QHostAddress>
#include <QMenu>
#include <QTcpSocket>
#include <QTimer>
#include <QVariant>

#include "protocol/PlixSocket.h"
#include "robot/AutoSocket.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"
#include "widgets/FootCanvas.h"

// The seat labels: the host's menu of a seated player, and one's own label as the way back
// to the Login window.

namespace {

// The name a seat menu was opened for; its choices act only while that player sits there.
const char* const kSeatName = "seatName";

// The robot seated under name, or -1. A robot is known by its connection, not by its name:
// a person may call themselves after a robot.
int RobotNamed(const Game* game, const QString& name)
{
    const cServer* server = znkGlobals::HostSocket;
    const cSocket* seated = server ? server->Get(name) : nullptr;
    if (!seated || !seated->IsConnected())
        return -1;
    for (int r = 0; r < Game::Robots; ++r) {
        const PlixSocket* robot = game->AutoPlayer(r);
        if (robot && robot->IsConnected() && robot->Socket()->localPort() == seated->Socket()->peerPort()
            && robot->Socket()->localAddress().isEqual(seated->Socket()->peerAddress(), QHostAddress::TolerantConversion))
            return r;
    }
    return -1;
}

} // namespace

bool Game::PlayerName_MouseDown(int seat, int, int)
{
    using namespace znkGlobals;
    if (seat == 0) {
        // Only a copy at no table, and not on its way to one through the lobby.
        if (!isHost && !m_client->IsConnected() && m_client->Port() != 0)
            FileConnect_Action();
        return false;
    }
    QMenu* menu = PlayerMenu(seat - 1);
    const FootCanvas* foot = Foot(seat);
    if (!isHost || !menu || !foot || foot->uName.isEmpty())
        return false;

    menu->clear();
    menu->setProperty(kSeatName, foot->uName);
    if (Platform::Get().ControlKey()) {
        menu->addAction(QStringLiteral("Coffee"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("Decaffinated"));
        menu->addAction(QStringLiteral("Mountain Blend"));
        menu->addAction(QStringLiteral("Expresso"));
    } else {
        const bool robot = RobotNamed(this, foot->uName) >= 0;
        // A partnership cannot play on a robot short.
        if (!robot || !(Partners && GameOn))
            menu->addAction(QStringLiteral("Disconnect"));
        if (!robot) {
            menu->addSeparator();
            menu->addAction(QStringLiteral("Ban"));
        }
    }
    // An empty menu is not shown: shown, it stays open unseen and keeps this seat's later
    // menus from opening.
    if (menu->isEmpty())
        menu->hide();
    else
        menu->popup(QCursor::pos());
    return false;
}

void Game::PlayerMenu_Action(int k, const QString& item)
{
    using namespace znkGlobals;
    const int seat = k + 1;
    const QMenu* menu = PlayerMenu(k);
    const FootCanvas* foot = Foot(seat);
    if (!menu || !foot || !HostSocket)
        return;
    const QString name = menu->property(kSeatName).toString();
    // The seat may have changed hands while the menu was open.
    if (name.isEmpty() || !SameText(foot->uName, name))
        return;

    if (item == QLatin1String("Ban")) {
        HostSocket->Kill(name, true);
        return;
    }
    if (item == QLatin1String("Disconnect")) {
        HostSocket->Kill(name, false);
        return;
    }
    int period = 0;
    if (item == QLatin1String("Decaffinated"))
        period = 1000;
    else if (item == QLatin1String("Mountain Blend"))
        period = 750;
    else if (item == QLatin1String("Expresso"))
        period = 250;
    const int robot = RobotNamed(this, name);
    // setInterval keeps a stopped timer stopped.
    if (period > 0 && robot >= 0)
        AutoTimer(robot)->setInterval(period);
}
