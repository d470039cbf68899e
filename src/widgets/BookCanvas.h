#pragma once

#include <QImage>
#include "widgets/BackdropCanvas.h"
#include <array>

#include "widgets/BookRecord.h"

class FootCanvas;

// One of the 48 book slots: the book itself and its picture.
class BookCanvas : public BackdropCanvas, public BookRecord
{
    Q_OBJECT
public:
    // index is the BookIndex: seat row × 12 + slot.
    explicit BookCanvas(int index = 0, QWidget* parent = nullptr);

    bool add(int32_t value) override;
    // On the host the card goes back to a seat record (Feet), then the slot is redrawn.
    bool remove(int32_t index) override;
    // Sets Booked and redraws the whole slot into Img at the control's size.
    void Update() override;

    // How an open book of n cards hangs in a slot slotHeight pixels high at table size
    // BigGame: every card's corner rank shows above the next card and the last card's rank
    // and suit stay inside the slot, so a growing book draws its faces smaller.
    struct Stack { QSize face; int step = 0; };
    static Stack Hang(int n, int slotHeight, int size);
    // Depths of a face's corner, as parts of the face's height: the rank, and rank and suit.
    static constexpr double RankDepth = 0.26;
    static constexpr double IndexDepth = 0.45;

    int Row() const { return Index / 12; }
    int Slot() const { return Index - 12 * Row(); }

    const int Index;
    // The seat panels that hold the host's seat records; set by the window.
    std::array<FootCanvas*, 4> Feet{};

Q_SIGNALS:
    // A press on a slot that takes cards (Enabled).
    void MouseDown(int index, int x, int y);

protected:
    void Draw(QPainter& p) override;
    QColor Ground() const override;
    void mousePressEvent(QMouseEvent* event) override;
};
