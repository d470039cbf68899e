#include "gamewindow/Game.h"

#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"

// The book table's take-back and commit of a whole seat row, and emptying one book.

namespace {

// On the host a partnership keeps its books in the row of its even seat.
int BookRow(int seat)
{
    using namespace znkGlobals;
    return (isHost && Partners && (seat == 1 || seat == 3)) ? seat - 1 : seat;
}

} // namespace

void Game::UndoBooks(int seat)
{
    using namespace znkGlobals;
    if (seat < 0 || seat >= Seats)
        return;
    const int row = BookRow(seat);
    const bool relay = row != seat;
    const QString name = PlayerList[size_t(seat)];
    for (int slot = 0; slot < 12; ++slot) {
        BookCanvas* book = Books(row * 12 + slot);
        const bool open = book->CardStart > 0;
        book->Undo();
        book->Update();
        if (relay && open)
            SendNoBook(name, GameLine::NoBo(name, slot).mid(GameLine::Head::NoBo.size()));
    }
}

void Game::ResetBook(BookCanvas* book)
{
    if (!book)
        return;
    book->Clear();
    book->Update();
}

void Game::NoUndo(int seat)
{
    using namespace znkGlobals;
    if (seat < 0 || seat >= Seats) {
        ErrorProcessing(QStringLiteral("NoUndo"));
        return;
    }
    const int row = BookRow(seat);
    for (int slot = 0; slot < 12; ++slot)
        Books(row * 12 + slot)->CardStart = 0;
    if (row != seat && HostSocket) {
        const QString partner = PlayerList[size_t(seat ^ 1)];
        for (int slot = 0; slot < 12; ++slot)
            HostSocket->Send(GameLine::Undo(partner, slot, 0));
    }
}
