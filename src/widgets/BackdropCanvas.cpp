#include "widgets/BackdropCanvas.h"

#include <QPainter>

BackdropCanvas::BackdropCanvas(QWidget* parent) : QWidget(parent) {}

void BackdropCanvas::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, Img);
}

void BackdropCanvas::resizeEvent(QResizeEvent*)
{
    if (Img.size() != size())
        Update();
}
