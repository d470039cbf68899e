/*
 * Paints a solid fill and an inset border, and each setter schedules a repaint.
 */
#include "widgets/RectangleControl.h"

#include <QPainter>

RectangleControl::RectangleControl(QWidget* parent) : QWidget(parent)
{
    // Opaque painting holds because paintEvent fills the whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RectangleControl::SetFillColor(const QColor& color)
{
    m_fill = color;
    update();
}

void RectangleControl::SetBorderWidth(int width)
{
    // A negative width becomes 0, which draws no border.
    m_borderWidth = std::max(0, width);
    update();
}

void RectangleControl::SetBorderColor(const QColor& color)
{
    m_border = color;
    update();
}

void RectangleControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_fill);
    if (m_borderWidth > 0) {
        p.setPen(QPen(m_border, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so the outline moves in by half the width; for
        // example, width 4 gives an inset of 2.
        const int h = m_borderWidth / 2;
        p.drawRect(rect().adjusted(h, h, -h - 1, -h - 1));
    }
}
