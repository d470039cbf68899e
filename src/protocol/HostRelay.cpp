#include "shell/znkGlobals.h"

#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "shell/TableHooks.h"

// The host's relays of an action it has already applied to its own table. None of them
// checks the action.

namespace znkGlobals {

namespace {

// The partner seat of each seat in a partnership game.
int PartnerSeat(int seat)
{
    return seat ^ 1;
}

} // namespace

void SendChat(const QString& name, const QString& text)
{
    const QString line = GameLine::Words(name, text);
    // The players first: laying the line out in the host's own pane takes longer than sending it.
    if (HostSocket)
        HostSocket->Send(GameLine::Chat(line));
    if (Table)
        Table->ChatAdd(line);
}

void SendNoFoot(const QString& name)
{
    if (HostSocket)
        HostSocket->SendBut(name, GameLine::NoFo(name));
}

void SendBook(const QString& name, const QString& data)
{
    if (!HostSocket)
        return;
    if (!Partners) {
        HostSocket->SendBut(name, GameLine::Head::Book + data);
        return;
    }
    const LineFields fields(data);
    if (fields.Count() < 2)
        return;
    if (TurnIdx >= 0 && TurnIdx <= 3)
        SendPartner(GameLine::Head::Book, name, PlayerList[size_t(PartnerSeat(TurnIdx))], fields.From(2));
    if (Table)
        Table->SendHandCount(TurnIdx);
}

void SendPenalty()
{
    if (!Partners || !Table)
        return;
    const QString team = GetTeam(TurnIdx);
    if (team.isEmpty())
        return;
    const int32_t total = Scores.value(team, 0) - Table->RoundMinimum();
    Scores.insert(team, total);
    const int first = team == QStringLiteral("TeamA") ? 0 : 2;
    const QString score = GameLine::ScoreText(total);
    Table->ShowScore(first, score);
    const QString second = PlayerList[size_t(first + 1)];
    if (HostSocket) {
        HostSocket->SendButNot(second, GameLine::Scor(PlayerList[size_t(first)], score));
        if (cSocket* sock = HostSocket->Get(second))
            sock->Send(GameLine::Scor(sock->UserName, score));
    }
    const QString notice = GameLine::Penalty(team, Table->RoundMinimum());
    Table->ChatAdd(notice);
    if (HostSocket)
        HostSocket->Send(GameLine::Chat(notice));
}

void SendDiscard(const QString& name, const QString& card)
{
    if (HostSocket)
        HostSocket->SendBut(name, GameLine::DisC(card, int32_t(Discards.size())));
}

void SendNoBook(const QString& name, const QString& data)
{
    if (!HostSocket)
        return;
    if (!Partners) {
        HostSocket->SendBut(name, GameLine::Head::NoBo + data);
        return;
    }
    // With no seat on turn there is no status line to follow the take-back, and no partner.
    const QString status = HostSocket->StatusLine();
    if (status.isEmpty())
        return;
    SendPartner(GameLine::Head::NoBo, name, PlayerList[size_t(PartnerSeat(TurnIdx))], LineFields(data).From(2));
    HostSocket->SendButNot(name, status);
}

void SendPartner(const QString& command, const QString& name, const QString& partner, const QString& rest)
{
    if (!HostSocket)
        return;
    // Each copy files its partnership's books on its own row: the partner gets its own name,
    // the others the name of the partnership member at host seat 0 or 2.
    const bool oddTurn = TurnIdx == 1 || TurnIdx == 3;
    for (cSocket* sock : HostSocket->cSocks) {
        if (sock->UserName.isEmpty() || SameText(sock->UserName, name))
            continue;
        const bool toPartner = SameText(sock->UserName, partner);
        // The rest goes as the actor sent it: only the owner field is the host's to change.
        sock->Send(command + ((toPartner || oddTurn) ? partner : name) + u'|' + rest);
    }
}

} // namespace znkGlobals
