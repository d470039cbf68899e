/*
 * Draws one line given in the parent's coordinates. It sizes itself to the line's bounding box
 * widened by the pen width and lets mouse events pass through.
 */
#include "widgets/LineControl.h"

#include <QPainter>

LineControl::LineControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    SetPoints(0, 0, 0, 0);
}

void LineControl::SetPoints(int x1, int y1, int x2, int y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    const int half = m_width / 2;
    const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                          .adjusted(-half, -half, m_width - 1 - half, m_width - 1 - half);
    setGeometry(box);
    update();
}

void LineControl::SetBorderColor(const QColor& color)
{
    m_color = color;
    update();
}

void LineControl::SetBorderWidth(int width)
{
    m_width = std::max(1, width);
    SetPoints(m_x1, m_y1, m_x2, m_y2);
}

void LineControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::SquareCap));
    const QPoint origin = pos();
    // Subtracting pos() turns the parent's coordinates into the widget's own.
    p.drawLine(QPoint(m_x1, m_y1) - origin, QPoint(m_x2, m_y2) - origin);
}
