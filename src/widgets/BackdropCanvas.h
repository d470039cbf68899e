#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

// A table canvas that never draws in its paint event: every change redraws the whole control
// into Img (Update), and painting only copies Img to the screen.
class BackdropCanvas : public QWidget
{
public:
    explicit BackdropCanvas(QWidget* parent = nullptr);

    // Redraws the whole control into Img. A canvas whose window is not on screen only notes
    // that it must, and draws when it is shown.
    virtual void Update();

    // What the control shows; painting only copies it. The buffer is kept while the control
    // keeps its size.
    QImage Img;

protected:
    // Draws the whole control onto Img, which is at the control's size and already filled.
    virtual void Draw(QPainter& p) = 0;
    // What the control shows where nothing is drawn.
    virtual QColor Ground() const = 0;

    void paintEvent(QPaintEvent* event) override;
    // A control laid out at a new size redraws at that size.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool Unseen() const;

    bool m_stale = false;
};
