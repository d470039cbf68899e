/*
 * Shows a RuleCells store as a fixed, read-only table. CellsModel exposes the cells and headings,
 * a watch on the store re-emits change signals, and CellPainter draws each cell through
 * RulesList::CellTextPaint, which splits column 2's slash-separated values into coloured runs.
 * Only columns 1 and 2 show, sharing the viewport width 40 : 60. A press on heading 2 toggles
 * AutoDraw, or beeps when cell (4, 0) holds zero. The destructor removes the watch, so the store
 * must outlive the list.
 */
#include "widgets/RulesList.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "shell/Platform.h"
#include "shell/RuleCells.h"
#include "shell/znkGlobals.h"
#include "widgets/HeadingView.h"

namespace {

const QColor Green(0x00, 0xAA, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Black(0x00, 0x00, 0x00);

// The cells as the view sees them; they live in RuleCells.
class CellsModel : public QAbstractTableModel
{
public:
    CellsModel(RuleCells& cells, QObject* parent) : QAbstractTableModel(parent), m_cells(cells)
    {
    }

    // The table is flat: only the invisible root has children, and its size is fixed by
    // RuleCells::Rows and Columns.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : RuleCells::Rows; }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : RuleCells::Columns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_cells.Cell(index.row(), index.column());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return m_cells.Heading(section);
        return {};
    }
    // Cells are enabled only, never selectable or editable.
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

    void CellsChanged()
    {
        // The whole table and every heading are marked changed at once, since the watch does not
        // say which cell changed.
        Q_EMIT dataChanged(index(0, 0), index(RuleCells::Rows - 1, RuleCells::Columns - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, RuleCells::Columns - 1);
    }

private:
    RuleCells& m_cells;
};

// Paints each cell's text at the list's offset, through the list's own colouring.
class CellPainter : public QStyledItemDelegate
{
public:
    explicit CellPainter(RulesList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        // Clipping keeps long text from spilling into the next cell.
        painter->setClipRect(option.rect);
        painter->setFont(m_list->font());
        const QFontMetrics fm(m_list->font());
        const int x = option.rect.left() + RulesList::TextOffset;
        // The baseline centres the font's height in the row; for example, row height 20, font
        // height 12 and ascent 9 give y = top + 4 + 9.
        const int y = option.rect.top() + (option.rect.height() - fm.height()) / 2 + fm.ascent();
        // When the list draws no runs, the cell text is drawn plain in the palette's Text colour.
        if (!m_list->CellTextPaint(*painter, index.row(), index.column(), x, y)) {
            painter->setPen(m_list->palette().color(QPalette::Text));
            painter->drawText(x, y, index.data().toString());
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Rows have a fixed height; the width is left at 0 because updateGeometries sizes the
        // columns.
        return {0, RulesList::RowHeight};
    }

private:
    RulesList* m_list;
};

// Returns the 1-based slash field, or empty when out of range: Field("a/b/c", 2) gives "b", and n
// 0 or 4 gives "".
QString Field(const QString& s, int n)
{
    const QStringList fields = s.split(u'/');
    return (n >= 1 && n <= fields.size()) ? fields.at(n - 1) : QString();
}

} // namespace

// The default store is the global Options.
RulesList::RulesList(QWidget* parent) : RulesList(znkGlobals::Options, parent) {}

RulesList::RulesList(RuleCells& cells, QWidget* parent) : QTableView(parent), m_cells(&cells)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(9);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Black);
    setPalette(p);

    auto* model = new CellsModel(cells, this);
    setModel(model);
    setItemDelegate(new CellPainter(this));
    // The watch token is kept for Unwatch in the destructor.
    m_watch = cells.Watch([model] { model->CellsChanged(); });

    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);

    auto* heading = new HeadingView(QColor(0xD8, 0xDC, 0xEC), this);
    // The heading marks whichever column HeadingIndex names.
    heading->Marked = [this] { return HeadingIndex; };
    setHorizontalHeader(heading);
    heading->setFont(f);
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setSectionsClickable(true);
    heading->setSectionsMovable(false);
    heading->setHighlightSections(false);
    heading->setSortIndicatorShown(false);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setMinimumSectionSize(0);
    heading->setFixedHeight(HeadingHeight);
    connect(heading, &QHeaderView::sectionPressed, this, [this](int column) { HeaderPressed(column); });

    // Columns 0 and 3 carry cells read elsewhere, for example (2, 3), but are never shown.
    setColumnHidden(0, true);
    setColumnHidden(3, true);
}

RulesList::~RulesList()
{
    m_cells->Unwatch(m_watch);
}

QList<RulesList::TextRun> RulesList::CellRuns(int row, int column) const
{
    QList<TextRun> runs;
    const QString s = m_cells->Cell(row, column);
    // An empty list makes the painter fall back to plain text.
    if (column != 2 || !s.contains(u'/'))
        return runs;
    const QFontMetrics fm(font());
    const QColor listColour = palette().color(QPalette::Text);
    int x = 0;
    // Each run is placed at the running x, which then moves past its width; an empty text adds no
    // run and moves nothing.
    auto run = [&](const QString& text, const QColor& colour) {
        if (!text.isEmpty())
            runs.append({text, colour, x});
        x += fm.horizontalAdvance(text);
    };

    // With "3/5/7" and RoundIdx 2, the runs are "3/" in the list colour, "5" highlighted and "/7"
    // in black.
    if (row == 1 && znkGlobals::RoundIdx > 0) {
        // The fields before this round's, this round's value, the rest.
        const QStringList fields = s.split(u'/');
        const int n = znkGlobals::RoundIdx;
        // A round index past the last field paints the whole cell black.
        if (n > fields.size()) {
            run(s, Black);
            return runs;
        }
        QString before;
        for (int i = 0; i < n - 1; ++i)
            before += fields.at(i) + u'/';
        const QString value = fields.at(n - 1);
        run(before, listColour);
        // The value is green when the CanPlay hook says yes, and blue otherwise, including when no
        // hook is bound.
        run(value, (CanPlay && CanPlay()) ? Green : Blue);
        run(s.mid(before.size() + value.size()), Black);
        return runs;
    }
    // Only the first two fields are drawn here; any later fields are not shown, since the runs
    // replace the plain text.
    if (row == 2 || row == 3 || row == 5) {
        run(Field(s, 1) + u'/', listColour);
        run(Field(s, 2), Red);
        const int wildChoice = m_cells->Number(2, 3);
        const QString wild = znkGlobals::RuleItemText(znkGlobals::WildBookRule, wildChoice);
        // A choice past the WildBook items has no value to show.
        if (row == 2 && wildChoice > 0 && !wild.isEmpty()) {
            // x restarts at the full width of the cell text, so the suffix follows where the plain
            // text would end.
            x = fm.horizontalAdvance(s);
            run(QStringLiteral("/"), Black);
            run(wild, Green);
        }
    }
    return runs;
}

bool RulesList::CellTextPaint(QPainter& g, int row, int column, int x, int y) const
{
    const QList<TextRun> runs = CellRuns(row, column);
    if (runs.isEmpty())
        return false;
    g.setFont(font());
    for (const TextRun& r : runs) {
        g.setPen(r.colour);
        // Run offsets are relative to the cell's text origin.
        g.drawText(x + r.x, y, r.text);
    }
    return true;
}

bool RulesList::HeaderPressed(int column)
{
    // Only column 2 reacts, but every press is reported as handled.
    if (column == 2) {
        // A zero in cell (4, 0) beeps and leaves AutoDraw unchanged.
        if (m_cells->Number(4, 0) == 0)
            Platform::Get().Beep();
        else
            SetAutoDraw(!AutoDraw);
        // The mark moves to column 1 either way, and the heading is repainted to show it.
        HeadingIndex = 1;
        horizontalHeader()->viewport()->update();
    }
    return true;
}

void RulesList::SetAutoDraw(bool on)
{
    AutoDraw = on;
    // The heading text lives in the store, so the watch's headerDataChanged repaints it.
    m_cells->SetHeading(2, on ? QStringLiteral("AutoDraw-On") : QStringLiteral("AutoDraw-Off"));
}

void RulesList::Redraw()
{
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void RulesList::focusInEvent(QFocusEvent* event)
{
    // With a FocusTarget set, the list passes focus on at once and never keeps it.
    if (FocusTarget) {
        FocusTarget->setFocus(Qt::OtherFocusReason);
        return;
    }
    QTableView::focusInEvent(event);
}

void RulesList::updateGeometries()
{
    // Columns 1 and 2 share the width 40 : 60; columns 0 and 3 stay hidden.
    const int width = viewport()->width();
    // Integer division sends the rounding to column 2: width 201 gives 80 and 121.
    const int first = width * 40 / 100;
    setColumnWidth(1, first);
    setColumnWidth(2, width - first);
    // The base layout runs after the widths are set, so headers and scroll bars use them.
    QTableView::updateGeometries();
}
