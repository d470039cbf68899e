#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

// A one-line label of plain text, drawn from its top edge, with a text colour of its own
// and a mouse-down hook (true consumes the click).
class StaticText : public QLabel
{
    Q_OBJECT
public:
    explicit StaticText(QWidget* parent = nullptr);

    QColor TextColor() const { return m_color; }
    void SetTextColor(const QColor& color);
    // Size in pixels, as the designs give it, and weight.
    void SetTextFont(int size, bool bold = false);
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    void SetTextAlign(Qt::Alignment horizontal);

    std::function<bool(int x, int y)> MouseDown;

    // The program's one face, at a size in pixels.
    static QFont Face(int size, bool bold = false);
    // What the label shows of its text: "&&" is the texts' way of writing one "&".
    static QString Shown(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{0, 0, 0};
};
