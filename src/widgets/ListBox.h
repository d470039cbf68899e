#pragma once

#include <QMap>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>

class QPainter;
class QPixmap;

// A list box: rows of text cells under a heading row, columns that may be hidden (width 0),
// an optional sort column, row pictures in the first column and hooks for the owner's
// handlers. Column widths are given as the designs give them ("54%,23%,23%", "24"): pixels
// or percentages of the list's width, the last given column taking the rest when fewer
// widths than columns are given and later columns none.
class ListBox : public QTableWidget
{
    Q_OBJECT
public:
    explicit ListBox(int columns, QWidget* parent = nullptr);

    void SetColumnWidths(const QString& widths);
    QString ColumnWidths() const { return m_widths; }
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);
    // The sort column, -1 for none; it holds names, sorted and found whatever their capitals.
    // Setting it sorts the rows; AddRow then puts each new row in its place. A sort cell written
    // later does not move its row.
    int HeadingIndex() const { return m_headingIndex; }
    void SetHeadingIndex(int column);
    void SetDefaultRowHeight(int height);   // -1: from the font
    void SetGridLines(bool on);

    int ListCount() const { return rowCount(); }
    void AddRow(const QStringList& cells);
    void DeleteAllRows() { setRowCount(0); }
    QString Cell(int row, int column) const;
    // The first row whose cell in the column holds the name (PlayerName::Same), -1 for none; a
    // search of the sorted list by its sort column.
    int FindRow(int column, const QString& text) const;
    void SetCell(int row, int column, const QString& text);
    // A number kept with a cell besides its text, for an owner that draws the cell by it: a new
    // number repaints the cell as new text does, so the drawing never outlives what it showed.
    int CellTag(int row, int column) const;
    void SetCellTag(int row, int column, int tag);
    void SetRowPicture(int row, const QPixmap* picture);
    bool HasRowPicture(int row) const;
    // How a column's text (or, without text, its picture) sits in the cell, and how far in from
    // that edge it is drawn.
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment ColumnAlignment(int column) const { return m_align.value(column, Qt::AlignLeft); }
    void SetColumnAlignmentOffset(int column, int pixels);
    int ColumnAlignmentOffset(int column) const { return m_offset.value(column, 0); }
    // The selected row, -1 for none.
    int ListIndex() const;
    void SetListIndex(int row);

    std::function<void()> Change;
    std::function<bool(int x, int y)> MouseDown;
    std::function<bool(int row, int column, int x, int y)> CellClick;
    std::function<bool(QPainter& g, int row, int column, int x, int y)> CellTextPaint;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyWidths();
    // Where a row whose sort cell holds the text belongs.
    int SortedRow(const QString& text) const;

    QString m_widths;
    int m_headingIndex = -1;
    // The entry selected when Change last ran: it follows its row as rows come and go.
    QPersistentModelIndex m_selected;
    bool m_hadSelection = false;
    QMap<int, Qt::Alignment> m_align;
    QMap<int, int> m_offset;
};
