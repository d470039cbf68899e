/*
 * Applies, takes back and commits melds on the book rows of any seat, driven either by parsed game
 * lines or by seat numbers. The string overloads parse with GameLine and pass the result to the
 * typed overload. Every book is found as BookRow(seat) * BookRules::Slots + slot, after IsSlot has
 * checked the slot. AddBook checks each card against the book and, on the host for a remote seat,
 * against the cards that seat holds, and stops at the first failure. UndoMark and NoUndo move a
 * book's CardStart mark.
 */
#include "gamewindow/Game.h"

#include "assets/Assets.h"
#include "melding/BookRules.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// The book table's operations: applying and taking back melds of any seat, committing and
// emptying books. Every copy files a partnership's books in the row of seat 0 or 2, so the
// host's relays and take-backs find the same book everywhere.

namespace {

int BookRow(int seat)
{
    return BookRules::Row(seat, znkGlobals::Partners);
}

bool IsSlot(int32_t slot)
{
    return slot >= 0 && slot < BookRules::Slots;
}

} // namespace

bool Game::CheckBook(int book, int slot, int32_t card) const
{
    const BookCanvas* b = Books(book);
    // A missing book takes nothing; otherwise BookRules::Takes judges the card for the slot with
    // the book's own Wild and the round's wild-book option.
    return b && BookRules::Takes(slot, card, b->Wild, znkGlobals::Options.WildBook());
}

QVector<MeldCheck::Book> Game::SideBooks(int seat) const
{
    using znkGlobals::Options;
    QVector<const BookRecord*> records;
    const int row = BookRow(seat);
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        records.append(Books(row * BookRules::Slots + slot));
    // The row is judged under the round's threes and wild-book options, so the same books can pass
    // or fail under other options.
    return MeldCheck::Row(records, Options.Threes(), Options.WildBook());
}

Game::Meld Game::AddBook(const QString& data)
{
    return AddBook(GameLine::ReadBook(data));
}

Game::Meld Game::AddBook(const GameLine::BookData& line)
{
    using namespace znkGlobals;
    Meld meld;
    const QString& name = line.owner;
    const int seat = SeatOf(name);
    // An unreadable line or an unknown owner returns an empty Meld that is not marked refused.
    if (!line.valid || seat < 0)
        return meld;

    // The host's own seat never melds through here: its record is the hand itself.
    const bool remote = isHost && seat != 0;
    // Every copy marks the Meld refused; only the host also drops the sender's connection.
    auto drop = [&] {
        meld.refused = true;
        if (isHost && HostSocket)
            HostSocket->Kill(name, false);
    };
    const int32_t slot = line.slot;
    if (!IsSlot(slot)) {
        ErrorProcessing(QStringLiteral("AddBook"));
        drop();
        return meld;
    }
    BookCanvas* book = Books(BookRow(seat) * BookRules::Slots + slot);
    FootCanvas* record = Foot(seat);
    // Read before any card lands, so the glass sound plays only for the meld that first reaches
    // BookRecord::Complete.
    const bool wasComplete = book->Cards.size() >= BookRecord::Complete;
    PlaySnd(Assets::Discardfx());

    for (const int32_t card : line.cards) {
        int held = -1;
        if (remote) {
            // The held index comes from the seat's foot record; a value IsCard rejects counts as
            // not held.
            held = IsCard(card) ? int(record->Cards.indexOf(card)) : -1;
            if (held < 0) {
                m_chat->Add(QStringLiteral("*Game Error: ") + name + QStringLiteral(" tried to meld a card they don't have!"));
                drop();
                // Cards before the failing one stay laid and are listed in applied; the rest of
                // the line is dropped.
                break;
            }
        }
        // A refused card stays with the seat: the player still holds it.
        if (!CheckBook(book->Index, slot, card)) {
            m_chat->Add(QStringLiteral("*Game Error: ") + name + QStringLiteral(" tried to meld a card that doesn't play!"));
            drop();
            break;
        }
        // The card leaves the remote seat's record only after it has passed both checks.
        if (remote)
            record->Remove(held);
        book->add(card);
        meld.applied.append(card);
    }
    if (!wasComplete && book->Cards.size() >= BookRecord::Complete)
        PlaySnd(Assets::Glassfx());
    return meld;
}

bool Game::RemoveBook(const QString& data)
{
    return RemoveBook(GameLine::ReadNoBo(data));
}

bool Game::RemoveBook(const GameLine::NoBookData& takeBack)
{
    using namespace znkGlobals;
    const int seat = SeatOf(takeBack.owner);
    // Unlike AddBook, a bad take-back only reports an error; no connection is dropped.
    if (!takeBack.valid || seat < 0 || !IsSlot(takeBack.slot)) {
        ErrorProcessing(QStringLiteral("RemoveBook"));
        return false;
    }
    Books(BookRow(seat) * BookRules::Slots + takeBack.slot)->Undo();
    return true;
}

bool Game::UndoMark(const QString& data)
{
    return UndoMark(GameLine::ReadUndo(data));
}

bool Game::UndoMark(const std::optional<GameLine::UndoData>& undo)
{
    using namespace znkGlobals;
    const int seat = undo ? SeatOf(undo->owner) : -1;
    // undo is dereferenced only when seat >= 0, which needs a present undo, so an empty optional
    // falls to the error branch.
    BookCanvas* book = (seat >= 0 && IsSlot(undo->slot)) ? Books(BookRow(seat) * BookRules::Slots + undo->slot) : nullptr;
    // The mark may equal the card count but not exceed it: a 5-card book accepts marks 0 to 5.
    if (!book || undo->mark < 0 || undo->mark > book->Cards.size()) {
        ErrorProcessing(QStringLiteral("Undo"));
        return false;
    }
    book->CardStart = undo->mark;
    return true;
}

void Game::UndoBooks(int seat)
{
    using namespace znkGlobals;
    if (seat < 0 || seat >= Seats)
        return;
    const int row = BookRow(seat);
    // Only the host tells the others; each joined copy takes back the same books itself.
    const bool relay = isHost && row != seat;
    const QString name = PlayerName(seat)->text();
    for (int slot = 0; slot < BookRules::Slots; ++slot) {
        Books(row * BookRules::Slots + slot)->Undo();
        if (relay)
            SendNoBook(name, name + u'|' + QString::number(slot));
    }
}

void Game::ResetBook(BookCanvas* book)
{
    // A null book is ignored.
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
    const bool tell = isHost && row != seat && HostSocket;
    // The owner sent is the name of the row's seat from PlayerList, not the seat passed in,
    // matching where the books are filed.
    const QString owner = PlayerList[size_t(row)];
    for (int slot = 0; slot < BookRules::Slots; ++slot) {
        // Every slot of the row gets mark 0 on this copy, and the host sends the same mark for
        // each slot.
        Books(row * BookRules::Slots + slot)->CardStart = 0;
        if (tell)
            HostSocket->Send(GameLine::Undo(owner, slot, 0));
    }
}
