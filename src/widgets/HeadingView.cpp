/*
 * Paints one heading, the index Marked returns, with a kept copy of the view's palette whose
 * button and window brushes use the marked colour. The copy is rebuilt on each palette change, so
 * it follows the view's own palette.
 */
#include "widgets/HeadingView.h"

#include <QEvent>
#include <QStyleOptionHeader>

HeadingView::HeadingView(QColor marked, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_marked(marked)
{
    MakeMarkedPalette();
}

void HeadingView::MakeMarkedPalette()
{
    m_markedPalette = palette();
    m_markedPalette.setBrush(QPalette::Button, m_marked);
    m_markedPalette.setBrush(QPalette::Window, m_marked);
}

void HeadingView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (Marked && logicalIndex == Marked())
        option->palette = m_markedPalette;
}

void HeadingView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        MakeMarkedPalette();
    QHeaderView::changeEvent(event);
}
