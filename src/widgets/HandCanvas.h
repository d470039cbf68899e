#pragma once

#include <QColor>
#include <QImage>
#include "widgets/BackdropCanvas.h"

#include "widgets/HandRecord.h"

class QScrollBar;
class FootCanvas;

// The local player's hand: the cards as a fan 16 pixels apart, selected cards greyed, new
// ones marked with a blue dot; a scroll bar of the window pages through long hands.
class HandCanvas : public BackdropCanvas, public HandRecord
{
    Q_OBJECT
public:
    explicit HandCanvas(QWidget* parent = nullptr);

    // Appends a card (1..54; anything else is ignored) and fits the scroll bar. No sort.
    void Add(int32_t value);
    void Reset();
    // Removes the selected cards and unmarks the rest.
    void Remove();
    void Sort(bool clearMarks);
    // Shows or hides the scroll bar for the hand's length and the table size, then redraws.
    void SetScroll();

    // The window's scroll bar; the hand redraws when its value changes.
    void SetScrollBar(QScrollBar* bar);

    // Window controls the drawing reads; set by the window, may be null.
    QScrollBar* Scroll = nullptr;
    QWidget* DrawButton = nullptr;   // the "DRAW 2" button
    FootCanvas* OwnFoot = nullptr;   // Foot(0): its Enabled says the foot waits
    QColor BackColor{0xF8, 0xF8, 0xFF};


Q_SIGNALS:
    void MouseDown(int x, int y);

protected:
    // The whole hand from the scroll bar's position.
    void Draw(QPainter& p) override;
    QColor Ground() const override;
    void mousePressEvent(QMouseEvent* event) override;
};
