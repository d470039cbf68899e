#include "widgets/BackdropCanvas.h"

#include <QPainter>

BackdropCanvas::BackdropCanvas(QWidget* parent) : QWidget(parent) {}

bool BackdropCanvas::Unseen() const
{
    // A canvas without a window of its own is drawn for its picture alone and always draws.
    return parentWidget() && !isVisible();
}

void BackdropCanvas::Update()
{
    if (Unseen()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    // A new buffer only for a new size: a table redraws thousands of times a game.
    if (Img.size() != size() || Img.format() != QImage::Format_ARGB32_Premultiplied)
        Img = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    Img.fill(Ground());
    QPainter p(&Img);
    Draw(p);
    p.end();
    update();
}

void BackdropCanvas::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, Img);
}

void BackdropCanvas::resizeEvent(QResizeEvent*)
{
    if (Img.size() != size())
        Update();
}

void BackdropCanvas::showEvent(QShowEvent*)
{
    if (m_stale)
        Update();
}
