#pragma once

#include <QImage>
#include <QWidget>

// A table canvas that never draws in its paint event: every change redraws the whole control
// into Img (Update), and painting only copies Img to the screen.
class BackdropCanvas : public QWidget
{
public:
    explicit BackdropCanvas(QWidget* parent = nullptr);

    // Redraws the whole control into Img.
    virtual void Update() = 0;

    // What the control shows; painting only copies it.
    QImage Img;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A control laid out at a new size redraws at that size.
    void resizeEvent(QResizeEvent* event) override;
};
