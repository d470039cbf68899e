#pragma once

#include "widgets/ShownFlag.h"

#include <QRgb>
#include <QString>
#include <QVector>
#include <cstdint>

// A book slot as data: the cards played to it, their counts and points, the cards not yet
// committed (taken back by Undo) and the completion state. The Books canvases draw it; the
// melding and robot code can use it on its own.
class BookRecord
{
public:
    // Books hold seven cards or more when complete.
    static constexpr int Complete = 7;
    enum State : int32_t { Open = 0, Black = 1, Red = 2, WildBook = 3 };

    BookRecord() = default;
    virtual ~BookRecord() = default;

    // Counts a card in and appends it, marking the first uncommitted card.
    // Outside 1..54: the chat error line, no change.
    virtual bool add(int32_t value);
    // Takes the card at a 0-based index out; false (no change, no message) outside the list.
    // CardStart is left alone.
    virtual bool remove(int32_t index);
    // Takes back every card from CardStart on, last first; then CardStart is 0.
    void Undo();
    // Empties the book; IsWildBook and Enabled stay.
    void Clear();

    // What Booked would be for the cards held now.
    int32_t Completion() const;
    // The fill of a complete book of that state (black, red or green), 0 for an open book.
    static QRgb FillColour(int32_t booked);
    // The slot's label: "3".."10", "J", "Q", "K", "A"; "Wild" for slot 0 of the wild book;
    // "X" for an empty slot that takes no cards.
    static QString Label(int slot, bool wildBook, bool enabled, bool empty);
    // The seat whose record gets back a card that the host takes out of a book of `row`.
    static int TakeBackSeat(int row, int turnIdx, bool partners);

    QVector<int32_t> Cards;
    int32_t CardStart = 0;   // 1-based first card since the last commit, 0 when all committed
    int32_t Count = 0;       // naturals
    int32_t Wild = 0;        // wild cards
    int32_t Points = 0;
    int32_t Booked = Open;   // set by each redraw

    // Table flags.
    bool IsWildBook = false;   // this slot is its row's wild book
    bool Enabled = true;     // the slot takes cards (and clicks)
    ShownFlag LockLeft{IsWildBook};
};
