#include "loginwindow/Login.h"

#include <QIcon>
#include <QPushButton>

#include "gamewindow/Game.h"
#include "loginwindow/ListBox.h"
#include "protocol/LineCodec.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "shell/znkGlobals.h"
#include "widgets/OnOffButton.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The Join button: connect to a host directly or through the lobby's relay, cancel a join
// under way, or leave the table.

namespace {

constexpr int kDefaultPort = 6900;

// The hello may reach a host of the older protocol, which takes plain ASCII only.
QString AsciiName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        const uint u = c.unicode();
        if (u < 128) {
            out += c;
            continue;
        }
        if (const char plain = LineCodec::AsciiEquivalent(u)) {
            out += QLatin1Char(plain);
            continue;
        }
        switch (u) {
        case 0xC6: out += QLatin1String("AE"); break;
        case 0xE6: out += QLatin1String("ae"); break;
        case 0xDE: out += QLatin1String("Th"); break;
        case 0xFE: out += QLatin1String("th"); break;
        case 0xDF: out += QLatin1String("ss"); break;
        default: break;
        }
    }
    return out;
}

} // namespace

void Login::JoinButton_Action()
{
    using namespace znkGlobals;
    m_plixSend->setFocus(Qt::OtherFocusReason);
    Game* game = Game::Instance();
    PlixSocket* client = game->Client();
    const QString caption = m_joinButton->text();

    if (caption == QLatin1String("Join")) {
        m_joinButton->setText(QStringLiteral("Cancel"));
        m_joinName->setEnabled(false);
        m_joinIP->setEnabled(false);
        game->PlayerName(0)->setText(AsciiName(m_joinName->text().trimmed()));

        const QString typed = m_joinIP->text();
        const qsizetype colon = typed.indexOf(u':');
        if (colon >= 0) {
            client->SetAddress(typed.left(colon).trimmed());
            // The connection checks the range itself: a typed 70000 must not wrap into a port.
            client->SetPort(LeadingNumber(typed.mid(colon + 1).section(u':', 0, 0)));
        } else {
            client->SetAddress(typed.trimmed());
            client->SetPort(kDefaultPort);
        }

        const int row = m_onlineHosts->ListIndex();
        if (row > -1) {
            const QTableWidgetItem* first = m_onlineHosts->item(row, 0);
            const bool locked = first && !first->icon().isNull();
            LastJoin = (locked ? QStringLiteral("#") : QString()) + m_onlineHosts->Cell(row, 0);
        }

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

        if (client->Port() != 0) {
            client->Connect();
            return;
        }
        // Port 0 names a host reached through the lobby; without a listed host there is
        // nobody to ask for the relay.
        if (row < 0) {
            client->SetPort(kDefaultPort);
            game->LinkLost(107);
            return;
        }
        if (isOnline) {
            m_offline->setEnabled(false);
            m_plixSock->Send(RelayLine::HostConnect(LastJoin));
        }
        return;
    }

    if (caption == QLatin1String("Cancel"))
        game->Chat()->Add(QStringLiteral("*Connection Cancelled"));
    else if (caption != QLatin1String("Leave"))
        return;

    if (isOnline) {
        if (client->Port() == 0)
            m_plixSock->Send(RelayLine::HostDisconnect(LastJoin));
    } else {
        m_joinName->setEnabled(true);
        m_hostName->setEnabled(true);
    }
    game->StopGame(true);
}
