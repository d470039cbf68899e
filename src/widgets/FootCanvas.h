#pragma once

#include <QImage>
#include "widgets/BackdropCanvas.h"

#include "widgets/SeatRecord.h"

// A seat panel: the card back while the seat's foot waits, the empty-foot picture after,
// the out mark, and the winners' fireworks. On the host it is also the seat's record.
class FootCanvas : public BackdropCanvas, public SeatRecord
{
    Q_OBJECT
public:
    explicit FootCanvas(QWidget* parent = nullptr);

    // Sets the foot flag and redraws.
    void Show(bool shown);

protected:
    // The whole panel from the flags, at the control's size.
    void Draw(QPainter& p) override;
    QColor Ground() const override;
};
