/*
 * Handles the Host button, whose caption doubles as the hosting state. "Stop" ends the game and
 * gives the hosting fields back. "Host" checks the typed port and name, locks the fields and fills
 * seat 0 and the seat labels of the table window. It then starts the host server and, if it
 * listens, marks this copy as host, points every robot at the listening port and announces the
 * address. Online, the lobby hears each change through the lobby socket.
 */
#include "loginwindow/Login.h"

#include <QPushButton>

#include "gamewindow/Game.h"
#include "widgets/LineControl.h"
#include "protocol/PlixSocket.h"
#include "robot/AutoSocket.h"
#include "protocol/cServer.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The Host button: start the host server on the typed port, or stop hosting.

namespace {

// The field's number, saturated: five digits must never wrap into a valid port.
int TypedPort(const RegExField* field)
{
    return znkGlobals::LeadingNumber(field->text());
}

// An offered seat waits for a player and hides its strike line, while a refused seat shows "[
// Disabled ]" under the strike line. A seat with no strike control only has its label changed.
void OfferSeat(Game* game, int seat, bool offered)
{
    PlayerText* label = game->PlayerName(seat);
    label->Disable(!offered);
    label->setText(offered ? QStringLiteral("[ Waiting for Player ]") : QStringLiteral("[ Disabled ]"));
    if (LineControl* strike = game->Strike(seat)) {
        strike->setVisible(!offered);
        strike->update();
    }
}

} // namespace

void Login::HostButton_Action()
{
    using namespace znkGlobals;
    m_plixSend->setFocus(Qt::OtherFocusReason);
    Game* game = Game::Instance();

    // Offline, the name fields come back. Online, they are left as they are and the lobby is told
    // "NoHost".
    if (m_hostButton->text() == QLatin1String("Stop")) {
        game->StopGame(true);
        if (!isOnline) {
            m_hostName->setEnabled(true);
            m_joinName->setEnabled(true);
        } else {
            m_plixSock->Send(QStringLiteral("NoHost"));
        }
        m_hostPort->setEnabled(true);
        m_hostPass->setEnabled(true);
        m_hostButton->setText(QStringLiteral("Host"));
        return;
    }
    // Any other caption does nothing.
    if (m_hostButton->text() != QLatin1String("Host"))
        return;

    const int port = TypedPort(m_hostPort);
    // Port 0 passes, as 0 lets the system choose; 80 or 70000 are refused.
    if (port > 0 && (port < 1024 || port > 65535)) {
        Platform::Get().Beep();
        m_status->setText(QStringLiteral("Error: Invalid port number (1024 to 65535)"));
        return;
    }
    if (RefuseName(m_hostName->text().trimmed()))
        return;
    m_hostName->setEnabled(false);
    m_hostPort->setEnabled(false);
    m_hostPass->setEnabled(false);

    const QString name = m_hostName->text().trimmed();
    PlayerList[0] = name;
    game->PlayerName(0)->setText(name);
    game->HostMsg(0)->setText(GetTeam(0));
    // Tag 0 gives 1, tag 1 gives 2, and tags 2 and 3 (partners) give 3. With tag 1, seat 2 is
    // offered and seat 3 disabled. MaxUsers counts the host as well.
    MaxPlayers = std::min(MaxOption()->TagNumber() + 1, 3);
    for (int seat : {2, 3})
        OfferSeat(game, seat, MaxPlayers >= seat);
    MaxUsers = MaxPlayers + 1;

    HostSocket->Start(port);
    // The caption turns to "Stop" before the result is known, so the failure path below must set
    // it back to "Host".
    m_hostButton->setText(QStringLiteral("Stop"));

    if (HostSocket->IsListening()) {
        isHost = true;
        SndFX = true;
        QString address = HostSocket->LocalAddress();
        if (address.isEmpty())
            address = QStringLiteral("?");
        for (int k = 0; k < Game::Robots; ++k)
            game->AutoPlayer(k)->SetPort(HostSocket->Port());
        game->Chat()->Add(QStringLiteral("*Host Started on [") + address + u':' + QString::number(HostSocket->Port())
                          + u']');
        if (isOnline)
            SendHostMe(true);
        else
            hide();
        return;
    }

    // Only the host name field is re-enabled offline; the join name field was not locked by this
    // method.
    Platform::Get().Beep();
    game->Chat()->Add(QStringLiteral("*Error Starting Host on Port ") + QString::number(HostSocket->Port()));
    game->PlayerName(0)->setText(QStringLiteral("[ Click to Play ]"));
    if (!isOnline)
        m_hostName->setEnabled(true);
    else
        m_plixSock->Send(QStringLiteral("NoHost"));
    m_hostPort->setEnabled(true);
    m_hostPass->setEnabled(true);
    m_hostButton->setText(QStringLiteral("Host"));
}
