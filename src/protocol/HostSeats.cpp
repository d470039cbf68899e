#include "shell/znkGlobals.h"

#include "assets/Assets.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "shell/TableHooks.h"

// Seating and unseating a player. Every copy shows itself at seat 0 and puts each announced
// name on its own first free seat, so the order of the host's announcements decides where
// everybody sits on every other copy.

namespace znkGlobals {

namespace {

const QString kWaiting = QStringLiteral("[ Waiting for Player ]");

} // namespace

void AddPlayer(const QString& name)
{
    if (name.isEmpty())
        return;
    TableHooks* table = Table;
    const int seated = SeatOf(name);
    if (seated >= 0) {
        // A returning player: its kept seat is all it needs.
        if (table)
            table->ShowStrike(seated, false);
    } else {
        int s = -1;
        for (int i = 1; i <= 3 && s < 0; ++i) {
            if (PlayerList[size_t(i)].isEmpty())
                s = i;
        }
        if (s < 0)
            return;
        if (table)
            table->SetSeatName(s, name);
        PlayerList[size_t(s)] = name;
        if (isHost && table) {
            if (!RoundOn)
                table->SetSeatNote(s, GetTeam(s));
            table->SendStatus();
        }
    }

    const int j = SeatOf(name);
    if (j < 0)
        return;
    PlaySnd(Assets::Enterfx());
    if (!isHost || !HostSocket)
        return;

    // Where a receiver's first free seat would show the wrong host seat, a placeholder fills
    // it for the moment of the announcement.
    cSocket* hold = nullptr;
    if (j == 1 && !PlayerList[2].isEmpty() && PlayerList[3].isEmpty())
        hold = HostSocket->Get(PlayerList[2]);
    else if (Partners && j == 1 && PlayerList[2].isEmpty() && !PlayerList[3].isEmpty())
        hold = HostSocket->Get(PlayerList[3]);
    if (hold)
        hold->Send(GameLine::AddP(GameLine::Hold()));
    HostSocket->SendButNot(name, GameLine::AddP(name));
    if (hold)
        hold->Send(GameLine::RemP(GameLine::Hold()));
    if (Partners && !RoundOn)
        HostSocket->SendButNot(name, GameLine::Host(name, GetTeam(j)));
}

void RemovePlayer(const QString& name)
{
    const int i = SeatOf(name);
    if (i < 0)
        return;
    TableHooks* table = Table;
    // The seat stays held for the same name while it plays the round, or while a partnership
    // game goes on.
    const bool kept = (RoundOn && !(table && table->SeatGreyed(i))) || (GameOn && Partners);
    if (kept) {
        if (table) {
            if (i == TurnIdx)
                table->UndoBooks(i);
            table->ShowStrike(i, true);
        }
        if (!isHost && table && table->SeatName(i).startsWith(QLatin1String("[Hold"))) {
            table->SetSeatName(i, kWaiting);
            PlayerList[size_t(i)].clear();
        }
    } else {
        if (table)
            table->SetSeatName(i, kWaiting);
        PlayerList[size_t(i)].clear();
        if (GameOn && !RoundOn && table && !table->SeatGreyed(i))
            table->ClearSeat(i);
        if (isHost && table)
            table->SendStatus();
    }

    if (!isHost)
        return;
    if (table)
        table->ForgetFootOwner(i);
    if (!HostSocket)
        return;
    if (Partners && !RoundOn) {
        if (table)
            table->SetSeatNote(i, QString());
        // Before the removal, while the name is still seated on the receivers.
        HostSocket->SendButNot(name, GameLine::Host(name, QString()));
    }
    HostSocket->SendButNot(name, GameLine::RemP(name));
}

} // namespace znkGlobals
