#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

class RuleCells;

// What a robot reads of the hosting copy's table, and nothing it may change. The host's live
// state implements it (the window's HostTable); tests stage positions with their own.
class RobotTable
{
public:
    virtual ~RobotTable() = default;

    // The rules in force, cells holding ChoiceIndexes as decimal text.
    virtual const RuleCells& Rules() const = 0;
    // The round's initial-meld minimum.
    virtual int32_t PtP() const = 0;
    // The discard pile, top card last.
    virtual const QVector<int32_t>& Discards() const = 0;
    virtual bool Partners() const = 0;
    virtual bool RoundOn() const = 0;
    virtual bool SoundOn() const = 0;
    // Seat of a name among the seated players, -1 when absent.
    virtual int SeatOf(const QString& name) const = 0;
    // The name a seat label shows.
    virtual QString SeatLabel(int seat) const = 0;
    // Cards a seat holds now (seat 0: the hosting player's hand).
    virtual int SeatCards(int seat) const = 0;
    // The seat has taken up its foot.
    virtual bool FootTaken(int seat) const = 0;
    // Completion state of a book by BookIndex: 0 open, 1 black, 2 red, 3 wild book.
    virtual int32_t Booked(int book) const = 0;
};
