#pragma once

#include "robot/RobotTable.h"

// The robots' view of the hosting copy: the shared state and the Game window's controls.
class HostTable : public RobotTable
{
public:
    static const HostTable& Get();

    const RuleCells& Rules() const override;
    int32_t PtP() const override;
    const QVector<int32_t>& Discards() const override;
    bool Partners() const override;
    bool RoundOn() const override;
    bool SoundOn() const override;
    int SeatOf(const QString& name) const override;
    QString SeatLabel(int seat) const override;
    int SeatCards(int seat) const override;
    bool FootTaken(int seat) const override;
    int32_t Booked(int book) const override;
};
