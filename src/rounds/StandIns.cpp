#include "rounds/StandIns.h"

#include "gamewindow/Game.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/cServer.h"
#include "shell/TableHooks.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"

// STAND-IN: minimal forms of what the book table and scoring branch brings, so a round runs
// before that branch is merged. Removed on the merge.

void Game::AddBook(const QString& data)
{
    using namespace znkGlobals;
    const LineFields f(data);
    const int seat = SeatOf(f.Text(1));
    const int slot = f.Number(2);
    if (f.Count() < 3 || seat < 0 || slot < 0 || slot > 11)
        return;
    const int row = (isHost && Partners && (seat == 1 || seat == 3)) ? seat - 1 : seat;
    BookCanvas* book = Books(row * 12 + slot);
    for (int k = 3; k <= f.Count(); ++k) {
        const int32_t card = f.Number(k);
        if (isHost && seat > 0) {
            const int at = int(Foot(seat)->Cards.indexOf(card));
            if (at < 0)
                return;
            Foot(seat)->Remove(at);
        }
        book->add(card);
    }
    book->Update();
}

bool Game::CanMeld(bool)
{
    return CanPlay;
}

void Game::CheckMeld()
{
}

bool Game::HasRedBlack(const QString&)
{
    return false;
}

void Game::SendScores(const QString&)
{
    znkGlobals::RoundOn = false;
}

namespace znkGlobals {

void SendChat(const QString& name, const QString& text)
{
    const QString line = GameLine::Words(name, text);
    if (Table)
        Table->ChatAdd(line);
    if (HostSocket)
        HostSocket->Send(GameLine::Chat(line));
}

void SendBook(const QString& name, const QString& data)
{
    if (HostSocket)
        HostSocket->SendBut(name, GameLine::Head::Book + data);
}

void SendNoFoot(const QString& name)
{
    if (HostSocket)
        HostSocket->SendBut(name, GameLine::NoFo(name));
}

void SendPenalty()
{
}

} // namespace znkGlobals
