/*
 * Announces this machine's hosted table to the lobby. SendHostMe sends the black, red and wild
 * rule tags first, then the HostMe entry with its port, seats, round and rules, and then a Status
 * line once anyone else is seated. SendStatus also runs on its own to refresh seat names and the
 * round. Both send nothing while isOnline is false, and both go through the window's lobby socket.
 */
#include "lobby/LobbyClient.h"

#include <QStringList>

#include "lobby/LobbyWindow.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "shell/MenuItem.h"
#include "shell/znkGlobals.h"
#include "widgets/OnOffButton.h"

// The local host's entry in the lobby: its rules and seats, its players and round.

void LobbyClient::SendHostMe(bool star)
{
    using namespace znkGlobals;
    // A stop while offline must neither lock Offline nor write to a closed link.
    if (!isOnline || !HostSocket)
        return;
    // A starred port, e.g. "*5000", makes LobbyText::JoinAddress give joiners the host's address
    // with port 0. LobbyOnline asks for the star again once HostSocket->wasOnline is set here.
    QString port = QString::number(HostSocket->Port());
    if (star) {
        port.prepend(u'*');
        m_window.Offline()->setEnabled(false);
        HostSocket->wasOnline = true;
    }
    m_window.PlixSock()->Send(QStringLiteral("RdBkWi|%1|%2|%3")
                                  .arg(m_window.BlackOption()->TagNumber())
                                  .arg(m_window.RedOption()->TagNumber())
                                  .arg(m_window.WildOption()->TagNumber()));

    // Field order after the command: port, player count, round, then the five rule tags in the
    // order listed below.
    QStringList f{QStringLiteral("HostMe"), port, QString::number(PlayerCount()), QString::number(RoundIdx)};
    for (MenuItem* rule : {m_window.DecksOption(), m_window.rPointsOption(), m_window.bPointsOption(),
                           m_window.ThreesOption(), m_window.DiscardOption()})
        f << QString::number(rule->TagNumber());
    // With joining switched off (tag 0) during a game, the seat limit sent equals the current
    // count, e.g. "3" for three players, so the table shows as full. Otherwise it is MaxPlayers +
    // 1.
    const bool closedWhenRunning = m_window.JoinOption()->TagNumber() == 0 && GameOn;
    f << QString::number(closedWhenRunning ? PlayerCount() : MaxPlayers + 1);
    const QString local = m_window.PlixSock()->LocalAddress();
    // The local address is added only when PrivateIP accepts it, so the field is absent for a
    // public address.
    if (PrivateIP(local))
        f << local;
    // "#" marks a password and "*" marks partners, giving "#*" for both. The field is left off
    // entirely when neither applies.
    const QString flags = QString(HostPassword.isEmpty() ? QString() : QStringLiteral("#"))
                          + (Partners ? QStringLiteral("*") : QString());
    if (!flags.isEmpty())
        f << flags;
    m_window.PlixSock()->Send(f.join(u'|'));

    if (PlayerCount() > 1)
        SendStatus();
}

void LobbyClient::SendStatus()
{
    using namespace znkGlobals;
    if (!isOnline)
        return;
    QString line = QStringLiteral("Status|%1|%2").arg(PlayerCount()).arg(RoundIdx);
    // Seats 1 to 3 are listed and empty seats are skipped, so only filled names follow the count
    // and round. With partners, seat 1 is prefixed "A) " and seats 2 and 3 "B) ".
    for (int seat = 1; seat <= 3; ++seat) {
        const QString& name = PlayerList[size_t(seat)];
        if (name.isEmpty())
            continue;
        line += u'|';
        if (Partners)
            line += seat == 1 ? QStringLiteral("A) ") : QStringLiteral("B) ");
        line += name;
    }
    m_window.PlixSock()->Send(line);
}
