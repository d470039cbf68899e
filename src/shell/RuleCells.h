#pragma once

#include <QString>
#include <array>
#include <functional>
#include <map>

// The table's copy of the rules in force: six rows of four text cells and a heading row.
// The Game window's rules list shows it; card points, the stock, the book rules and the
// robots read it back cell by cell, so it lives apart from any widget.
class RuleCells
{
public:
    static constexpr int Rows = 6;
    static constexpr int Columns = 4;

    RuleCells();
    void Reset();

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // The number a cell begins with, 0 when none.
    int Number(int row, int column) const;

    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);

    // Called after every change, so a view can repaint.
    std::function<void()> Changed;

    // Views (the rules list) follow changes here, so Changed stays free for the owner.
    // Watch returns a key for Unwatch.
    int Watch(std::function<void()> view);
    void Unwatch(int key);

private:
    void Notify();

    // A copy of the cells does not take the views along (they watch the original).
    struct Watchers
    {
        Watchers() = default;
        Watchers(const Watchers&) {}
        Watchers& operator=(const Watchers&) { return *this; }
        std::map<int, std::function<void()>> views;
        int next = 1;
    };

    Watchers m_watchers;
    std::array<std::array<QString, Columns>, Rows> m_cells;
    std::array<QString, Columns> m_headings;
};
