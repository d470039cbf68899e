#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>

#include "robot/AutoStrategy.h"
#include "robot/RobotTable.h"
#include "shell/RuleCells.h"
#include "support/QtPrint.h"

// Readable failure messages for the cards a robot holds.
template <class T> void PrintTo(const QVector<T>& v, std::ostream* os)
{
    *os << '{';
    for (const T& x : v)
        *os << ' ' << x;
    *os << " }";
}

// A table staged by a test: the rules, the pile and the seats a robot reads.
struct StagedTable : RobotTable
{
    const RuleCells& Rules() const override { return rules; }
    int32_t PtP() const override { return ptp; }
    const QVector<int32_t>& Discards() const override { return pile; }
    bool Partners() const override { return partners; }
    bool RoundOn() const override { return roundOn; }
    bool SoundOn() const override { return sound; }
    int SeatOf(const QString& name) const override
    {
        for (int i = 0; i < 4; ++i)
            if (!seats[size_t(i)].isEmpty() && seats[size_t(i)].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QString SeatLabel(int seat) const override { return seats.at(size_t(seat)); }
    int SeatCards(int seat) const override { return cards.at(size_t(seat)); }
    bool FootTaken(int seat) const override { return footTaken.at(size_t(seat)); }
    int32_t Booked(int book) const override { return booked.at(size_t(book)); }

    // Rules by the cells the robot reads.
    void Threes(int choice) { rules.SetCell(3, 0, QString::number(choice)); }
    void Discards(int choice) { rules.SetCell(4, 0, QString::number(choice)); }
    void WildBook(int choice) { rules.SetCell(2, 3, QString::number(choice)); }
    void Black(int choice) { rules.SetCell(5, 0, QString::number(choice)); }
    void Red(int choice) { rules.SetCell(5, 3, QString::number(choice)); }

    RuleCells rules;
    int32_t ptp = 50;
    QVector<int32_t> pile;
    bool partners = false;
    bool roundOn = true;
    bool sound = false;
    std::array<QString, 4> seats{"Host", "AutoPlayer1", "Carol", "Dave"};
    std::array<int, 4> cards{11, 11, 11, 11};
    std::array<bool, 4> footTaken{false, false, false, false};
    std::array<int32_t, 48> booked{};
};

// One robot at a staged table with a scripted coin (1, keep, when the script runs dry).
class RobotFixture : public ::testing::Test
{
protected:
    RobotFixture()
    {
        robot.uName = QStringLiteral("AutoPlayer1");
        robot.SetTable(&table);
        robot.Coin = [this] {
            ++tosses;
            return coins.isEmpty() ? 1 : coins.takeFirst();
        };
        // Threes melded, no wild book, one book of each colour, first round's minimum.
        table.Threes(0);
        table.Discards(0);
        table.WildBook(0);
        table.Black(0);
        table.Red(0);
    }

    void Hand(std::initializer_list<int32_t> cards) { robot.AutoHand = QVector<int32_t>(cards); }
    void Pile(int slot, int wild, int natural)
    {
        robot.AutoWildCount[size_t(slot)] = wild;
        robot.AutoNaturalCount[size_t(slot)] = natural;
    }
    // The robot on turn receives these cards and plans.
    QStringList Deal(const QString& data)
    {
        robot.AutoTurn = true;
        robot.DealLine(data);
        return robot.AutoSend;
    }
    static QVector<int32_t> Cards(std::initializer_list<int32_t> cards) { return QVector<int32_t>(cards); }

    StagedTable table;
    AutoStrategy robot;
    QList<int> coins;
    int tosses = 0;
};
