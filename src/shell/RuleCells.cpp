/*
 * Holds the rule table as a fixed grid of strings with a heading row. Every change funnels through
 * Notify, which calls the owner's Changed hook and then each watching view. Reset restores the
 * defaults, and SetBookRules writes the Black/Red row and the wild book together.
 */
#include "shell/RuleCells.h"

#include "shell/znkGlobals.h"

#include <vector>

RuleCells::RuleCells()
{
    Reset();
}

void RuleCells::Reset()
{
    static const char* const names[Rows] = {"Decks", "Rounds", "Books", "Threes", "Discards", "Black/Red"};
    static const char* const firsts[Rows] = {"1", "0", "0", "0", "0", "11"};
    // Each row starts with its choice in column 0 and its name in column 1, with columns 2 and 3
    // empty.
    for (int r = 0; r < Rows; ++r)
        m_cells[r] = {QString::fromLatin1(firsts[r]), QString::fromLatin1(names[r]), QString(), QString()};
    m_headings = {QString(), QStringLiteral("Options"), QStringLiteral("AutoDraw-On"), QString()};
    // Reset notifies even when run from the constructor, where no hook or view is set yet.
    Notify();
}

QString RuleCells::Cell(int row, int column) const
{
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return {};
    return m_cells[row][column];
}

void RuleCells::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return;
    m_cells[row][column] = text;
    Notify();
}

int RuleCells::Number(int row, int column) const
{
    return znkGlobals::LeadingNumber(Cell(row, column));
}

void RuleCells::SetBookRules(int black, int red, int wild)
{
    SetCell(BlackRedRow, 0, QString::number(black));
    SetCell(BlackRedRow, 3, QString::number(red));
    // For example, black 1 and red 2 show "2/3" in the text column.
    SetCell(BlackRedRow, TextColumn, QString::number(black + 1) + u'/' + QString::number(red + 1));
    // Every cell written repaints the list, the Books row with its wild value included.
    SetCell(BooksRow, 3, QString::number(wild));
}

void RuleCells::RefreshRounds()
{
    // No cell changes; the views are only told to repaint.
    Notify();
}

QString RuleCells::Heading(int column) const
{
    return (column >= 0 && column < Columns) ? m_headings[column] : QString();
}

void RuleCells::SetHeading(int column, const QString& text)
{
    if (column < 0 || column >= Columns)
        return;
    m_headings[column] = text;
    Notify();
}

int RuleCells::Watch(std::function<void()> view)
{
    // Keys start at 1 and are never reused, so an old key cannot unwatch a later view.
    const int key = m_watchers.next++;
    m_watchers.views.emplace(key, std::move(view));
    return key;
}

void RuleCells::Unwatch(int key)
{
    // An unknown key is ignored.
    m_watchers.views.erase(key);
}

void RuleCells::Notify()
{
    // Changed runs before the views on every notification.
    if (Changed)
        Changed();
    // A view may unwatch while being told; walk a copy of the keys.
    std::vector<int> keys;
    for (const auto& w : m_watchers.views)
        keys.push_back(w.first);
    for (int key : keys) {
        auto it = m_watchers.views.find(key);
        // A view removed by an earlier view during this pass is skipped.
        if (it != m_watchers.views.end() && it->second)
            it->second();
    }
}
