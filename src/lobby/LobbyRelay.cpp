#include "loginwindow/Login.h"

#include "lobby/LobbyText.h"
#include "protocol/LineFields.h"
#include "protocol/cServer.h"
#include "protocol/pSocket.h"
#include "shell/znkGlobals.h"
#include "widgets/ScrollField.h"

// Game lines relayed through the lobby: the joining player's side and the host's bridges.

void Login::LobbyGameOn(const QString& d)
{
    const LineFields f(d);
    if (f.Count() < 3)
        return;
    if (f.Text(2) == QLatin1String("Error"))
        m_plixChat->Add(QStringLiteral("*Error: ") + f.Text(1));
}

void Login::LobbyHostGone(const QString&)
{
}

void Login::SendToProxySock(const QString& user, const QString& line)
{
    if (!znkGlobals::HostSocket)
        return;
    for (pSocket* bridge : znkGlobals::HostSocket->pSocks) {
        if (bridge->Uname == user) {
            bridge->Send(line);
            return;
        }
    }
}

void Login::DisconnectProxySock(const QString& user)
{
    if (!znkGlobals::HostSocket)
        return;
    QList<pSocket*>& bridges = znkGlobals::HostSocket->pSocks;
    for (int k = 0; k < bridges.size(); ++k) {
        if (bridges[k]->Uname == user) {
            pSocket* bridge = bridges.takeAt(k);
            bridge->Close();
            bridge->deleteLater();
            return;
        }
    }
}
