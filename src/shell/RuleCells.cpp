#include "shell/RuleCells.h"

#include "shell/znkGlobals.h"

RuleCells::RuleCells()
{
    Reset();
}

void RuleCells::Reset()
{
    static const char* const names[Rows] = {"Decks", "Rounds", "Books", "Threes", "Discards", "Black/Red"};
    static const char* const firsts[Rows] = {"1", "0", "0", "0", "0", "11"};
    for (int r = 0; r < Rows; ++r)
        m_cells[r] = {QString::fromLatin1(firsts[r]), QString::fromLatin1(names[r]), QString(), QString()};
    m_headings = {QString(), QStringLiteral("Options"), QStringLiteral("AutoDraw-On"), QString()};
    if (Changed)
        Changed();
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
    if (Changed)
        Changed();
}

int RuleCells::Number(int row, int column) const
{
    return znkGlobals::LeadingNumber(Cell(row, column));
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
    if (Changed)
        Changed();
}
