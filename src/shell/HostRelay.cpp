#include "shell/znkGlobals.h"

#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"

// The host's relays of an action it has already applied to its own table. None of them
// checks the action.

namespace znkGlobals {

namespace {

// A book line under another owner: rest is the slot and, for a book play, the cards.
QString OwnerLine(const QString& command, const QString& owner, const QString& rest)
{
    const LineFields fields(rest);
    if (command == GameLine::Head::NoBo)
        return GameLine::NoBo(owner, fields.Number(1));
    return GameLine::Book(owner, fields.Number(1), fields.Numbers(2));
}

} // namespace

void SendDiscard(const QString& name, const QString& card)
{
    if (HostSocket)
        HostSocket->SendBut(name, GameLine::DisC(card, int32_t(Discards.size())));
}

void SendNoBook(const QString& name, const QString& data)
{
    if (!HostSocket)
        return;
    const GameLine::BookData book = GameLine::ReadBook(data);
    if (!Partners) {
        HostSocket->SendBut(name, GameLine::NoBo(book.owner, book.slot));
        return;
    }
    const QString status = HostSocket->StatusLine();
    if (status.isEmpty())
        return;
    SendPartner(GameLine::Head::NoBo, name, PlayerList[size_t(TurnIdx ^ 1)], LineFields(data).From(2));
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
        sock->Send(OwnerLine(command, (toPartner || oddTurn) ? partner : name, rest));
    }
}

} // namespace znkGlobals
