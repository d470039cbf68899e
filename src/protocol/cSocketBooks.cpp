#include "protocol/cSocket.h"

#include "protocol/GameLine.h"
#include "protocol/ServerTable.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"
#include "widgets/FootCanvas.h"

// The host's receiving side of a remote player's melds and take-backs. A meld is judged whole
// (MoveCheck, by the seat's record and the meld rules the table itself plays by) before any
// card moves; only what the book table then applied is relayed.

void cSocket::BookMove(const QString& data)
{
    using namespace znkGlobals;
    const GameLine::BookData line = GameLine::ReadBook(data);
    if (!SameText(line.owner, UserName)) {
        RuleBreak(QStringLiteral(" tried to book another player!"));
        return;
    }
    ServerTable* table = cServer::Window();
    FootCanvas* record = table->Foot(TurnIdx);
    const int32_t slot = line.slot;
    // A line without cards changes nothing, and one naming no slot is the book table's to report.
    if (line.valid && slot >= 0 && slot < ServerTable::RowBooks) {
        switch (table->JudgeMeld(TurnIdx, slot, line.cards)) {
        case MoveVerdict::Meld::NotHeld:
            RuleBreak(QStringLiteral(" tried to meld a card they don't have!"));
            return;
        case MoveVerdict::Meld::DoesNotPlay:
            RuleBreak(QStringLiteral(" tried to meld a card that doesn't play!"));
            return;
        case MoveVerdict::Meld::Plays:
            break;
        }
    }
    const ServerTable::MeldResult meld = table->ApplyMeld(line);
    if (!meld.applied.isEmpty()) {
        const QString relay = GameLine::Book(UserName, slot, meld.applied);
        SendBook(UserName, relay.mid(GameLine::Head::Book.size()));
    }
    if (meld.refused)
        return;
    if (!record->NoDraw)
        HandOverFoot();
}

void cSocket::NoBookMove(const QString& data)
{
    using namespace znkGlobals;
    const GameLine::NoBookData line = GameLine::ReadNoBo(data);
    if (!SameText(line.owner, UserName)) {
        RuleBreak(QStringLiteral(" tried to unbook another player!"));
        return;
    }
    // A line that names no book is not passed on to make every copy complain.
    if (!cServer::Window()->RemoveBook(line))
        return;
    if (Partners)
        cServer::Window()->Foot(TurnIdx)->Penalty = true;
    // Relayed as the host read it, like a meld: the others get no text the host did not check.
    const QString relay = GameLine::NoBo(UserName, line.slot);
    SendNoBook(UserName, relay.mid(GameLine::Head::NoBo.size()));
}
