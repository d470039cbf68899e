/*
 * Draws its backdrop at the top-left corner, then lets the Paint hook draw over it. A press goes
 * to the MouseDown hook first and reaches the base handler only when no hook is set or the hook
 * returns false.
 */
#include "widgets/CanvasControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CanvasControl::CanvasControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CanvasControl::SetBackdrop(const QPixmap* picture)
{
    m_backdrop = picture;
    update();
}

void CanvasControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_backdrop && !m_backdrop->isNull())
        p.drawPixmap(0, 0, *m_backdrop);
    if (Paint)
        Paint(p);
}

void CanvasControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (MouseDown && MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
