#pragma once

#include "widgets/ShownFlag.h"

#include <QWidget>
#include <functional>

class QPainter;
class QPixmap;

// A canvas: a backdrop picture under whatever its Paint hook draws, and a mouse-down hook
// (true consumes the click). LockLeft shows a fact of the table the window binds it to; it
// is not an edge lock.
class CanvasControl : public QWidget
{
    Q_OBJECT
public:
    explicit CanvasControl(QWidget* parent = nullptr);

    const QPixmap* Backdrop() const { return m_backdrop; }
    void SetBackdrop(const QPixmap* picture);
    void Refresh() { update(); }

    ShownFlag LockLeft;

    std::function<void(QPainter& g)> Paint;
    std::function<bool(int x, int y)> MouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const QPixmap* m_backdrop = nullptr;
};
