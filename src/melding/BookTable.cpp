/*
 * Carries out book operations on the MeldTable's grid of BookCanvas objects, with twelve slots per
 * seat at index row * 12 + slot. The book rules go into the global Options and onto each seat's
 * slot 0. In partnerships the rows of seats 1 and 3 are disabled, because BookRules::Row files
 * their books under seats 0 and 2. Incoming lines are parsed by GameLine and checked for a known
 * seat and slot before anything changes. On the host, each card of a remote meld must also be in
 * the seat's foot record. Take-backs act through each book's Undo() and its CardStart mark.
 */
#include "melding/BookTable.h"

#include "assets/Assets.h"
#include "melding/BookRules.h"
#include "melding/MeldTable.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// The book table's operations: the book requirements and the partnership rows, applying and
// taking back melds of any seat, committing and emptying books. Every copy files a
// partnership's books in the row of seat 0 or 2, so the host's relays and take-backs find
// the same book everywhere.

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

BookTable::BookTable(MeldTable& table) : m_table(table)
{
}

void BookTable::SetRBWP(int black, int red, int wild, bool partners)
{
    znkGlobals::Options.SetBookRules(black, red, wild);

    const bool open = znkGlobals::Options.FirstSlotOpen();
    for (int seat = 0; seat < MeldTable::Seats; ++seat) {
        // Books(12 * seat) is each seat's slot 0, the only book whose wild state and openness
        // follow the rules.
        BookCanvas* book = m_table.Books(12 * seat);
        book->IsWildBook = wild > 0;
        book->Enabled = open;
        book->Update();
    }
    ShowPartners(partners);
}

void BookTable::ShowPartners(bool on)
{
    // A partnership keeps its books in the row of seat 0 or 2.
    const bool firstOpen = znkGlobals::Options.FirstSlotOpen();
    for (int seat : {1, 3}) {
        for (int slot = 0; slot < 12; ++slot) {
            BookCanvas* book = m_table.Books(12 * seat + slot);
            // With partners on, all twelve slots of seats 1 and 3 are disabled. With partners off,
            // slots 1 to 11 are enabled, and slot 0 only when FirstSlotOpen.
            book->Enabled = !on && (slot > 0 || firstOpen);
            book->Update();
        }
    }
}

void BookTable::SetLocalRBWP()
{
    const MeldTable::BookChoices local = m_table.LocalBookChoices();
    SetRBWP(local.black, local.red, local.wild, znkGlobals::Partners);
}

bool BookTable::HasBlack(int32_t n) const
{
    return BookRules::Meets(znkGlobals::Options.BlackBooks(), n);
}

bool BookTable::HasRed(int32_t n) const
{
    return BookRules::Meets(znkGlobals::Options.RedBooks(), n);
}

bool BookTable::HasRedBlack(const QString& name) const
{
    using namespace znkGlobals;
    const int seat = SeatOf(name);
    // An unknown name never meets the requirements.
    if (seat < 0)
        return false;
    const int row = BookRules::Row(seat, Partners);
    QVector<const BookRecord*> books;
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        books.append(m_table.Books(row * BookRules::Slots + slot));
    const BookRules::Tally t = BookRules::Count(books);
    return HasBlack(t.black) && HasRed(t.red);
}

bool BookTable::CheckBook(int book, int slot, int32_t card) const
{
    const BookCanvas* b = m_table.Books(book);
    // A missing book fails here; Takes itself rejects non-cards and bad slots.
    return b && BookRules::Takes(slot, card, b->Wild, znkGlobals::Options.WildBook());
}

QVector<MeldCheck::Book> BookTable::SideBooks(int seat) const
{
    using znkGlobals::Options;
    QVector<const BookRecord*> records;
    const int row = BookRow(seat);
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        records.append(m_table.Books(row * BookRules::Slots + slot));
    return MeldCheck::Row(records, Options.Threes(), Options.WildBook());
}

BookTable::Meld BookTable::AddBook(const QString& data)
{
    return AddBook(GameLine::ReadBook(data));
}

BookTable::Meld BookTable::AddBook(const GameLine::BookData& line)
{
    using namespace znkGlobals;
    Meld meld;
    const QString& name = line.owner;
    const int seat = SeatOf(name);
    if (!line.valid || seat < 0)
        return meld;

    // The host's own seat never melds through here: its record is the hand itself.
    const bool remote = isHost && seat != 0;
    // Marks the meld refused. Only the host also kills the sender's connection.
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
    BookCanvas* book = m_table.Books(BookRow(seat) * BookRules::Slots + slot);
    FootCanvas* record = m_table.Foot(seat);
    // Completeness is noted before adding, so the glass sound plays only when this meld crosses
    // BookRecord::Complete.
    const bool wasComplete = book->Cards.size() >= BookRecord::Complete;
    PlaySnd(Assets::Discardfx());

    // Cards are applied in order. The first bad card stops the loop, so meld.applied and the book
    // keep the cards already added.
    for (const int32_t card : line.cards) {
        int held = -1;
        if (remote) {
            // The card's place in the foot record is kept so that it is removed only after the
            // card passes CheckBook.
            held = IsCard(card) ? int(record->Cards.indexOf(card)) : -1;
            if (held < 0) {
                m_table.Chat()->Add(QStringLiteral("*Game Error: ") + name + QStringLiteral(" tried to meld a card they don't have!"));
                drop();
                break;
            }
        }
        // A refused card stays with the seat: the player still holds it.
        if (!CheckBook(book->Index, slot, card)) {
            m_table.Chat()->Add(QStringLiteral("*Game Error: ") + name + QStringLiteral(" tried to meld a card that doesn't play!"));
            drop();
            break;
        }
        if (remote)
            record->Remove(held);
        book->add(card);
        meld.applied.append(card);
    }
    if (!wasComplete && book->Cards.size() >= BookRecord::Complete)
        PlaySnd(Assets::Glassfx());
    return meld;
}

bool BookTable::RemoveBook(const QString& data)
{
    return RemoveBook(GameLine::ReadNoBo(data));
}

bool BookTable::RemoveBook(const GameLine::NoBookData& takeBack)
{
    using namespace znkGlobals;
    const int seat = SeatOf(takeBack.owner);
    // Bad data, an unknown owner or an out-of-range slot is reported, and no book changes.
    if (!takeBack.valid || seat < 0 || !IsSlot(takeBack.slot)) {
        ErrorProcessing(QStringLiteral("RemoveBook"));
        return false;
    }
    m_table.Books(BookRow(seat) * BookRules::Slots + takeBack.slot)->Undo();
    return true;
}

bool BookTable::UndoMark(const QString& data)
{
    return UndoMark(GameLine::ReadUndo(data));
}

bool BookTable::UndoMark(const std::optional<GameLine::UndoData>& undo)
{
    using namespace znkGlobals;
    const int seat = undo ? SeatOf(undo->owner) : -1;
    BookCanvas* book = (seat >= 0 && IsSlot(undo->slot)) ? m_table.Books(BookRow(seat) * BookRules::Slots + undo->slot) : nullptr;
    // undo is tested before use: a missing one gives seat -1 and no book. The mark may range from
    // 0 to the card count, so a book of 5 cards accepts 0 to 5.
    if (!book || undo->mark < 0 || undo->mark > book->Cards.size()) {
        ErrorProcessing(QStringLiteral("Undo"));
        return false;
    }
    book->CardStart = undo->mark;
    return true;
}

void BookTable::UndoBooks(int seat)
{
    using namespace znkGlobals;
    // A seat out of range is ignored silently, unlike in NoUndo, which reports it.
    if (seat < 0 || seat >= MeldTable::Seats)
        return;
    const int row = BookRow(seat);
    // Only the host tells the others; each joined copy takes back the same books itself.
    const bool relay = isHost && row != seat;
    const QString name = m_table.PlayerName(seat)->text();
    for (int slot = 0; slot < BookRules::Slots; ++slot) {
        m_table.Books(row * BookRules::Slots + slot)->Undo();
        if (relay)
            SendNoBook(name, name + u'|' + QString::number(slot));
    }
}

void BookTable::ResetBook(BookCanvas* book)
{
    // A null book is ignored.
    if (!book)
        return;
    book->Clear();
    book->Update();
}

void BookTable::NoUndo(int seat)
{
    using namespace znkGlobals;
    if (seat < 0 || seat >= MeldTable::Seats) {
        ErrorProcessing(QStringLiteral("NoUndo"));
        return;
    }
    const int row = BookRow(seat);
    const bool tell = isHost && row != seat && HostSocket;
    // Unlike UndoBooks, the owner named is the row's player. For seat 1 in partners that is seat
    // 0's name, sent with mark 0 for each slot, and only when HostSocket exists.
    const QString owner = PlayerList[size_t(row)];
    for (int slot = 0; slot < BookRules::Slots; ++slot) {
        m_table.Books(row * BookRules::Slots + slot)->CardStart = 0;
        if (tell)
            HostSocket->Send(GameLine::Undo(owner, slot, 0));
    }
}
