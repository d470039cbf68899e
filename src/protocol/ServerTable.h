#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

#include "protocol/GameLine.h"
#include "protocol/MoveVerdict.h"

class BookCanvas;
class CanvasControl;
class FootCanvas;
class LineControl;
class PlayerText;
class PlixSocket;
class StaticText;

// What the host's connections need of the table window, of the round and meld play it runs
// and of the lobby side. The Game window implements it.
class ServerTable
{
public:
    virtual ~ServerTable() = default;

    // Books in a seat's row (the meld rules' slots).
    static constexpr int RowBooks = 12;

    // A seat's record and panel.
    virtual FootCanvas* Foot(int seat) const = 0;
    // A seat's name label.
    virtual PlayerText* PlayerName(int seat) const = 0;
    // A seat's status text.
    virtual StaticText* HostMsg(int seat) const = 0;
    // A seat's score text.
    virtual StaticText* ScoreMsg(int seat) const = 0;
    // The line striking out a seat that left.
    virtual LineControl* Strike(int seat) const = 0;
    // A book by BookIndex (12 per seat row).
    virtual BookCanvas* Books(int book) const = 0;
    // The discard pile.
    virtual CanvasControl* Discard() const = 0;

    // A seat's card-count status text.
    virtual QString HandCount(int seat) const = 0;
    // Tells everyone a seat's card count.
    virtual void SendHandCount(int seat) = 0;
    // Passes the turn on.
    virtual void ChangeTurn() = 0;
    // Hands the seat on turn its foot.
    virtual void DealFoot() = 0;
    // Commits a seat's books (no take-back after a pick-up).
    virtual void NoUndo(int seat) = 0;
    // The player's side holds the books required to go out.
    virtual bool HasRedBlack(const QString& name) const = 0;
    // Scores the round the player ended by going out.
    virtual void SendScores(const QString& outName) = 0;
    // The round's initial-meld minimum.
    virtual int32_t RoundMinimum() const = 0;

    // What a meld did to the books: the cards applied, and whether the move stops there.
    struct MeldResult
    {
        QVector<int32_t> applied;
        bool refused = false;
    };
    // A meld line (owner|slot|cards), or one read, applied to the books.
    virtual MeldResult ApplyMeld(const QString& data) = 0;
    virtual MeldResult ApplyMeld(const GameLine::BookData& meld) = 0;
    // A take-back applied; false for a line that names no book.
    virtual bool RemoveBook(const GameLine::NoBookData& takeBack) = 0;

    // The judgement of the seat on turn's moves: a pile pick-up (rest after "Discards|"), a
    // meld onto a slot of its row, a discard line.
    virtual bool JudgePickUp(int seat, const QString& rest, const QString& sender) const = 0;
    virtual MoveVerdict::Meld JudgeMeld(int seat, int slot, const QVector<int32_t>& cards) const = 0;
    virtual MoveVerdict::Discard JudgeDiscard(int seat, const QString& data) const = 0;
    // Cards a pick-up takes besides the top, from a pile of `below` cards.
    virtual int PickUpExtra(int below) const = 0;

    // The link to the lobby; null without a Login window.
    virtual PlixSocket* LobbyLink() const = 0;
};
