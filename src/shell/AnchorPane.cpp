/*
 * Keeps absolutely placed child controls anchored to the pane's edges. Each resize measures the
 * change from the last size, and Follow shifts or stretches every direct child by its EdgeLocks. A
 * moved child stores its unclamped logical rectangle and the rectangle actually applied as dynamic
 * properties. The logical one is reused only while the applied one still matches the child's
 * geometry.
 */
#include "shell/AnchorPane.h"

#include <QResizeEvent>
#include <QVariant>

#include "shell/EdgeLocks.h"

namespace {
const char* const kLogical = "_znkLogicalRect";
const char* const kApplied = "_znkAppliedRect";
}

AnchorPane::AnchorPane(const QSize& designSize, QWidget* parent) : QWidget(parent), m_last(designSize)
{
    resize(designSize);
}

void AnchorPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize now = size();
    const int dw = now.width() - m_last.width();
    const int dh = now.height() - m_last.height();
    m_last = now;
    if (dw != 0 || dh != 0)
        Follow(dw, dh);
    // Resized runs on every resize event, even when the size is unchanged, and always after the
    // children have moved.
    if (Resized)
        Resized();
}

void AnchorPane::Follow(int dw, int dh)
{
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int locks = EdgeLocks::Get(w);
        const bool horizontal = (locks & EdgeLocks::Right) && dw != 0;
        const bool vertical = (locks & EdgeLocks::Bottom) && dh != 0;
        if (!horizontal && !vertical)
            continue;
        int x = w->x(), y = w->y(), width = w->width(), height = w->height();
        const QVariant logical = w->property(kLogical);
        // A geometry that differs from the last applied one means code moved the control, so it
        // restarts from its current rectangle rather than the stored one.
        if (logical.isValid() && w->property(kApplied).toRect() == w->geometry()) {
            const QList<QVariant> r = logical.toList();
            x = r.value(0).toInt();
            y = r.value(1).toInt();
            width = r.value(2).toInt();
            height = r.value(3).toInt();
        }
        if (horizontal) {
            // Locked both left and right, the control stretches by dw; locked right alone, it
            // slides by dw.
            if (locks & EdgeLocks::Left)
                width += dw;
            else
                x += dw;
        }
        if (vertical) {
            if (locks & EdgeLocks::Top)
                height += dh;
            else
                y += dh;
        }
        // Only the applied size is clamped at zero, while the logical size may go negative. For
        // example, width 50 shrunk by 80 is stored as -30 and returns to 50 when the pane grows
        // back by 80.
        const QRect applied(x, y, std::max(0, width), std::max(0, height));
        w->setGeometry(applied);
        w->setProperty(kLogical, QList<QVariant>{x, y, width, height});
        w->setProperty(kApplied, w->geometry());
    }
}
