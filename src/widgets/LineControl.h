#pragma once

#include <QColor>
#include <QWidget>

// A straight line between two points in its window's coordinates (the seat rows' strike
// lines). The widget covers the line's bounding box.
class LineControl : public QWidget
{
    Q_OBJECT
public:
    explicit LineControl(QWidget* parent = nullptr);

    int X1() const { return m_x1; }
    int Y1() const { return m_y1; }
    int X2() const { return m_x2; }
    int Y2() const { return m_y2; }
    void SetX1(int v) { SetPoints(v, m_y1, m_x2, m_y2); }
    void SetY1(int v) { SetPoints(m_x1, v, m_x2, m_y2); }
    void SetX2(int v) { SetPoints(m_x1, m_y1, v, m_y2); }
    void SetY2(int v) { SetPoints(m_x1, m_y1, m_x2, v); }
    void SetPoints(int x1, int y1, int x2, int y2);

    QColor BorderColor() const { return m_color; }
    void SetBorderColor(const QColor& color);
    int BorderWidth() const { return m_width; }
    void SetBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    QColor m_color{0, 0, 0};
    int m_width = 1;
};
