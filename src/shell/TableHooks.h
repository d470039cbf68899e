#pragma once

#include <QString>
#include <cstdint>

// What the shell's stock helpers and the host's seat and relay helpers need of the table
// window; the Game window implements it.
class TableHooks
{
public:
    virtual ~TableHooks() = default;
    // A line in the host's own chat pane.
    virtual void ChatAdd(const QString& line) = 0;
    // The discard pile shows the empty-pile picture.
    virtual void ShowNoDiscard() = 0;
    // The name a seat's label shows.
    virtual QString SeatName(int seat) const = 0;
    virtual void SetSeatName(int seat, const QString& text) = 0;
    // A seat's label is greyed: its player sits out the round.
    virtual bool SeatGreyed(int seat) const = 0;
    // The note under a seat's label (the team, on the host).
    virtual void SetSeatNote(int seat, const QString& text) = 0;
    // The line striking out a seat whose player left; seat 0 has none.
    virtual void ShowStrike(int seat, bool shown) = 0;
    // A seat left between rounds of a game: its label, notes, foot and books back to empty.
    virtual void ClearSeat(int seat) = 0;
    // The host no longer knows whose a seat's foot is.
    virtual void ForgetFootOwner(int seat) = 0;
    // A seat's uncommitted cards taken back off the book table.
    virtual void UndoBooks(int seat) = 0;
    // A seat's score text.
    virtual void ShowScore(int seat, const QString& text) = 0;
    // The host's card-count status line for a seat, to everybody.
    virtual void SendHandCount(int seat) = 0;
    // The round's initial-meld minimum.
    virtual int32_t RoundMinimum() const = 0;
    // The lobby hears the hosted table's players and round.
    virtual void SendStatus() = 0;
};
