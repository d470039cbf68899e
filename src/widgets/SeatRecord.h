#pragma once

#include "widgets/ShownFlag.h"

#include <QString>
#include <QVector>
#include <cstdint>

// A seat as data. On the host it is the authoritative record of the seat's cards; on every
// copy its three flags say what the seat panel shows.
class SeatRecord
{
public:
    SeatRecord() = default;
    virtual ~SeatRecord() = default;

    // Appends a card and adds its points. Outside 1..54: the chat error line, no change.
    bool Add(int32_t value);
    // Takes out the card at index and its points. Outside the list: the chat error line.
    bool Remove(int32_t index);
    // Clears the cards, the foot, the points, the turn flags and the out mark; the name and
    // the foot flag stay.
    void Reset();

    QVector<int32_t> Cards;   // host: the seat's hand in the order received
    // host: the foot not yet taken up; seat 0 "c1|..|c11", a remote seat the whole
    // "|Deal|Foot|c1|..|c11" command. "" once taken.
    QString FootCards;
    int32_t FootPoints = 0;
    int32_t Points = 0;       // running total of Add and Remove
    bool NoDraw = false;      // host: the seat on turn has not drawn or taken the pile yet
    QString uName;            // host: the seat's player, "" for a free seat
    bool Penalty = false;     // host, partners: owes the initial-meld penalty

    // Table flags.
    bool Enabled = false;       // the foot has not been taken up yet
    bool UseFocusRing = false;  // the seat has gone out this round
    bool FireworksShowing = false;   // the seat has won: fireworks
    ShownFlag LockLeft{FireworksShowing};
};
