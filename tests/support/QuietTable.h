#pragma once

#include "shell/TableHooks.h"

// A table window that hears everything and does nothing; tests override the hooks they watch.
class QuietTable : public TableHooks
{
public:
    void ChatAdd(const QString&) override {}
    void ShowNoDiscard() override {}
    QString SeatName(int) const override { return {}; }
    void SetSeatName(int, const QString&) override {}
    bool SeatGreyed(int) const override { return false; }
    void SetSeatNote(int, const QString&) override {}
    void ShowStrike(int, bool) override {}
    void ClearSeat(int) override {}
    void ForgetFootOwner(int) override {}
    void UndoBooks(int) override {}
    void ShowScore(int, const QString&) override {}
    void SendHandCount(int) override {}
    int32_t RoundMinimum() const override { return 0; }
    void SendStatus() override {}
};
