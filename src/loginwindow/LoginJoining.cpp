/*
 * Handles the Join button by its caption. "Join" checks the name, locks the join fields, reads the
 * address and connects through the table's client socket, or asks the lobby to relay when the port
 * is 0 and a listed host is selected. "Cancel" and "Leave" share the same teardown. That teardown
 * asks the lobby to drop a relayed link, or re-enables the name fields offline, and then stops the
 * game.
 */
#include "loginwindow/Login.h"

#include <QIcon>
#include <QPushButton>

#include "gamewindow/Game.h"
#include "loginwindow/JoinAddress.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "shell/znkGlobals.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The Join button: connect to a host directly or through the lobby's relay, cancel a join
// under way, or leave the table.

void Login::JoinButton_Action()
{
    using namespace znkGlobals;
    m_plixSend->setFocus(Qt::OtherFocusReason);
    Game* game = Game::Instance();
    PlixSocket* client = game->Client();
    const QString caption = m_joinButton->text();

    if (caption == QLatin1String("Join")) {
        if (RefuseName(m_joinName->text().trimmed()))
            return;
        m_joinButton->setText(QStringLiteral("Cancel"));
        m_joinName->setEnabled(false);
        m_joinIP->setEnabled(false);
        game->PlayerName(0)->setText(GameLine::AsciiName(m_joinName->text().trimmed()));

        const JoinAddress target = JoinAddress::Read(m_joinIP->text());
        client->SetAddress(target.host);
        client->SetPort(target.port);

        const int row = m_onlineHosts->ListIndex();
        // A port that is none is refused before any connection is announced. Port 0 names a
        // host reached through the lobby, which only a listed host can be.
        const bool relayed = target.port == 0 && row > -1;
        // Port 0 with no listed host selected is not relayed, so it is refused here like 70000.
        // The client's port is put back to DefaultPort first.
        if (!relayed && (target.port < 1 || target.port > 65535)) {
            client->SetPort(JoinAddress::DefaultPort);
            game->LinkLost(107);
            return;
        }
        // A listed host is remembered by its first cell, with "#" in front when that cell carries
        // an icon.
        if (row > -1) {
            const QTableWidgetItem* first = m_onlineHosts->item(row, 0);
            const bool locked = first && !first->icon().isNull();
            LastJoin = (locked ? QStringLiteral("#") : QString()) + m_onlineHosts->Cell(row, 0);
        }

        // A hidden address is never shown: the chat names LastJoin with its first '#' and first
        // '*' removed, so "#Bob*" shows as "Bob".
        if (m_joinIP->echoMode() != QLineEdit::Normal) {
            QString shown = LastJoin;
            for (const QChar mark : {u'#', u'*'}) {
                const qsizetype at = shown.indexOf(mark);
                if (at >= 0)
                    shown.remove(at, 1);
            }
            game->Chat()->Add(QStringLiteral("*Connecting to [") + shown + u']');
        } else {
            game->Chat()->Add(QStringLiteral("*Connecting to [") + client->Address() + u':'
                              + QString::number(client->Port()) + u']');
        }

        if (!relayed) {
            client->Connect();
            return;
        }
        // Offline, a relayed join sends nothing. Online, Offline is disabled and the lobby is
        // asked to connect to LastJoin.
        if (isOnline) {
            m_offline->setEnabled(false);
            m_plixSock->Send(RelayLine::HostConnect(LastJoin));
        }
        return;
    }

    // "Cancel" adds its chat line and then falls through to the same teardown as "Leave".
    if (caption == QLatin1String("Cancel"))
        game->Chat()->Add(QStringLiteral("*Connection Cancelled"));
    else if (caption != QLatin1String("Leave"))
        return;

    if (isOnline) {
        // A client port of 0 marks a relayed link, and only then is the lobby asked to disconnect.
        if (client->Port() == 0)
            m_plixSock->Send(RelayLine::HostDisconnect(LastJoin));
    } else {
        m_joinName->setEnabled(true);
        m_hostName->setEnabled(true);
    }
    game->StopGame(true);
}
