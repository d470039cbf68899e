#include "widgets/ListBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <algorithm>

#include "shell/PlayerName.h"

namespace {

// Lets the owner draw a cell's text; plain drawing otherwise.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(ListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell's background and picture come from the style, its text from here, and no
        // cell shows a focus frame.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // A picture alone in its cell follows the column's alignment.
        if (opt.text.isEmpty() && (m_list->ColumnAlignment(index.column()) & Qt::AlignHCenter)) {
            opt.decorationAlignment = Qt::AlignCenter;
            opt.displayAlignment = Qt::AlignCenter;
            opt.features &= ~QStyleOptionViewItem::HasDisplay;
        }
        const QString text = opt.text;
        opt.text.clear();
        opt.state &= ~QStyle::State_HasFocus;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(m_list->font());
        const QFontMetrics fm(m_list->font());
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const Qt::Alignment align = m_list->ColumnAlignment(index.column());
        const int offset = m_list->ColumnAlignmentOffset(index.column());
        const QString shown = fm.elidedText(text, Qt::ElideRight, textRect.width() - 2 - offset);
        int x = textRect.left() + 2 + offset;
        if (align & Qt::AlignHCenter)
            x = textRect.left() + (textRect.width() - fm.horizontalAdvance(shown)) / 2;
        else if (align & Qt::AlignRight)
            x = textRect.right() - 2 - offset - fm.horizontalAdvance(shown);
        const int y = option.rect.top() + (option.rect.height() - fm.height()) / 2 + fm.ascent();
        if (!m_list->CellTextPaint || !m_list->CellTextPaint(*painter, index.row(), index.column(), x, y)) {
            const bool selected = opt.state & QStyle::State_Selected;
            painter->setPen(m_list->palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(x, y, shown);
        }
        painter->restore();
    }

private:
    ListBox* m_list;
};

// The first row of a column kept in order at which `before` stops holding (a row without an
// item counts as past it), found by halving.
template <class Before> int FirstRowNot(const QTableWidget& table, int column, Before before)
{
    int low = 0;
    int high = table.rowCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const QTableWidgetItem* it = table.item(mid, column);
        if (it && before(*it))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

QString TextOf(const QTableWidgetItem* it)
{
    return it ? it->text() : QString();
}

// The sort column holds names: one name sorts and is found however it is written, its
// spellings side by side. The name's key comes made, as a search asks with one name many times.
bool NameBefore(const QString& aKey, const QString& a, const QString& b)
{
    const QString bKey = PlayerName::Key(b);
    return aKey != bKey ? aKey < bKey : a < b;
}

} // namespace

ListBox::ListBox(int columns, QWidget* parent) : QTableWidget(0, columns, parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* heading = horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setSectionsMovable(false);
    heading->setHighlightSections(false);
    heading->setMinimumSectionSize(0);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setStretchLastSection(false);
    setItemDelegate(new CellDelegate(this));
    SetGridLines(false);
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        // A row added or taken away above the selected one moves it, and Qt reports that as a
        // change; the same entry is still selected, and its owner would ask the lobby about it
        // again for every row a crowd lists or withdraws.
        const int row = ListIndex();
        const bool same = row >= 0 ? m_selected.isValid() && m_selected.row() == row : !m_hadSelection;
        m_hadSelection = row >= 0;
        m_selected = row >= 0 ? QPersistentModelIndex(model()->index(row, 0)) : QPersistentModelIndex();
        if (!same && Change)
            Change();
    });
}

void ListBox::SetColumnWidths(const QString& widths)
{
    m_widths = widths;
    ApplyWidths();
}

void ListBox::ApplyWidths()
{
    const int total = viewport()->width();
    const QStringList given = m_widths.split(u',', Qt::SkipEmptyParts);
    QList<int> widths(columnCount(), 0);
    int used = 0;
    int percent = 0;
    int lastPercent = -1;
    for (int c = 0; c < columnCount() && c < given.size(); ++c) {
        const QString g = given[c].trimmed();
        if (g.endsWith(u'%')) {
            percent += g.chopped(1).toInt();
            widths[c] = total * g.chopped(1).toInt() / 100;
            lastPercent = c;
        } else {
            widths[c] = g.toInt();
        }
        used += widths[c];
    }
    if (percent >= 100 && lastPercent >= 0) {
        // The whole width is given away: rounding leftovers go to the last share.
        widths[lastPercent] += total - used;
    } else if (given.size() < columnCount()) {
        // The column after the given ones takes the rest; later ones get none.
        widths[given.size()] = std::max(0, total - used);
    }
    for (int c = 0; c < columnCount(); ++c) {
        setColumnHidden(c, widths[c] <= 0);
        if (widths[c] > 0)
            setColumnWidth(c, widths[c]);
    }
}

QString ListBox::Heading(int column) const
{
    const QTableWidgetItem* item = horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void ListBox::SetHeading(int column, const QString& text)
{
    setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

void ListBox::SetHeadingIndex(int column)
{
    m_headingIndex = column;
    // The list keeps its order itself, a row at a time: the view's own sorting sorts every row
    // again for each one added, which freezes a crowded lobby.
    setSortingEnabled(false);
    if (column >= 0 && rowCount() > 1) {
        QList<QList<QTableWidgetItem*>> rows;
        for (int r = 0; r < rowCount(); ++r) {
            QList<QTableWidgetItem*> cells;
            for (int c = 0; c < columnCount(); ++c)
                cells << takeItem(r, c);
            rows << cells;
        }
        std::stable_sort(rows.begin(), rows.end(), [column](const auto& a, const auto& b) {
            return NameBefore(PlayerName::Key(TextOf(a[column])), TextOf(a[column]), TextOf(b[column]));
        });
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c < columnCount(); ++c)
                setItem(r, c, rows[r][c]);
        }
    }
    horizontalHeader()->setSortIndicatorShown(false);
}

int ListBox::SortedRow(const QString& text) const
{
    // After the rows that sort level with it, as a stable sort of the list would place it.
    const QString key = PlayerName::Key(text);
    return FirstRowNot(*this, m_headingIndex, [&](const QTableWidgetItem& it) { return !NameBefore(key, text, it.text()); });
}

int ListBox::FindRow(int column, const QString& text) const
{
    if (column != m_headingIndex || column < 0) {
        for (int row = 0; row < rowCount(); ++row)
            if (PlayerName::Same(Cell(row, column), text))
                return row;
        return -1;
    }
    const QString key = PlayerName::Key(text);
    const int low = FirstRowNot(*this, column, [&](const QTableWidgetItem& it) { return PlayerName::Key(it.text()) < key; });
    return low < rowCount() && PlayerName::Same(Cell(low, column), text) ? low : -1;
}

void ListBox::SetDefaultRowHeight(int height)
{
    if (height < 0)
        height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(height);
}

void ListBox::SetGridLines(bool on)
{
    setShowGrid(on);
}

void ListBox::AddRow(const QStringList& cells)
{
    const int row = m_headingIndex >= 0 ? SortedRow(cells.value(m_headingIndex)) : rowCount();
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, new QTableWidgetItem(cells.value(c)));
}

QString ListBox::Cell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void ListBox::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

int ListBox::CellTag(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void ListBox::SetCellTag(int row, int column, int tag)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    it->setData(Qt::UserRole, tag);
}

void ListBox::SetRowPicture(int row, const QPixmap* picture)
{
    QTableWidgetItem* it = item(row, 0);
    if (!it) {
        SetCell(row, 0, QString());
        it = item(row, 0);
    }
    if (it)
        it->setIcon(picture && !picture->isNull() ? QIcon(*picture) : QIcon());
}

int ListBox::ListIndex() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void ListBox::SetListIndex(int row)
{
    if (row < 0 || row >= rowCount())
        clearSelection();
    else
        selectRow(row);
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QPoint inList = viewport()->mapTo(this, at);
    if (MouseDown && MouseDown(inList.x(), inList.y()))
        return;
    if (CellClick) {
        const QModelIndex index = indexAt(at);
        if (index.isValid()) {
            const QRect cell = visualRect(index);
            if (CellClick(index.row(), index.column(), at.x() - cell.left(), at.y() - cell.top()))
                return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    ApplyWidths();
}

bool ListBox::HasRowPicture(int row) const
{
    const QTableWidgetItem* it = item(row, 0);
    return it && !it->icon().isNull();
}

void ListBox::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    m_align[column] = alignment;
    viewport()->update();
}

void ListBox::SetColumnAlignmentOffset(int column, int pixels)
{
    m_offset[column] = pixels;
    viewport()->update();
}
