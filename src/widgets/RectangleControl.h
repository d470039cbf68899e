/*
 * Declares a widget that fills itself with one colour and outlines itself with a border of a given
 * width and colour; each setter stores its value and asks for a repaint.
 */
#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle with an optional border (the seat rows' turn strips).
class RectangleControl : public QWidget
{
    Q_OBJECT
public:
    explicit RectangleControl(QWidget* parent = nullptr);

    QColor FillColor() const { return m_fill; }
    void SetFillColor(const QColor& color);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    QColor BorderColor() const { return m_border; }
    void SetBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // By default the fill is white and the border is black, one pixel wide.
    QColor m_fill{0xFF, 0xFF, 0xFF};
    QColor m_border{0, 0, 0};
    int m_borderWidth = 1;
};
