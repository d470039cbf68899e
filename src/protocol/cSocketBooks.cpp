#include "protocol/cSocket.h"

#include "gamewindow/Game.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "shell/znkGlobals.h"
#include "widgets/FootCanvas.h"

// The host's checks of a remote player's melds and take-backs. The book table checks each
// card against the seat's record and the book rules; only what it applied is relayed.

void cSocket::BookMove(const QString& data)
{
    using namespace znkGlobals;
    const LineFields fields(data);
    if (!SameText(fields.Text(1), UserName)) {
        RuleBreak(QStringLiteral(" tried to book another player!"));
        return;
    }
    Game* game = Game::Instance();
    const Game::Meld meld = game->AddBook(data);
    if (!meld.applied.isEmpty()) {
        const QString line = GameLine::Book(UserName, fields.Number(2), meld.applied);
        SendBook(UserName, line.mid(GameLine::Head::Book.size()));
    }
    if (meld.refused)
        return;
    if (!game->Foot(TurnIdx)->NoDraw)
        HandOverFoot();
}

void cSocket::NoBookMove(const QString& data)
{
    using namespace znkGlobals;
    if (!SameText(LineFields(data).Text(1), UserName)) {
        RuleBreak(QStringLiteral(" tried to unbook another player!"));
        return;
    }
    // A line that names no book is not passed on to make every copy complain.
    if (!Game::Instance()->RemoveBook(data))
        return;
    if (Partners)
        Game::Instance()->Foot(TurnIdx)->Penalty = true;
    // Relayed as the host read it, like a meld: the others get no text the host did not check.
    const QString line = GameLine::NoBo(UserName, LineFields(data).Number(2));
    SendNoBook(UserName, line.mid(GameLine::Head::NoBo.size()));
}
