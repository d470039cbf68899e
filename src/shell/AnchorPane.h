#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

// A window's content area: controls placed by absolute coordinates, moved and stretched on
// a resize by their EdgeLocks. Each locked control keeps an unclamped copy of its geometry,
// so passing through a size smaller than the design (while a window is being set up) loses
// nothing; a control moved by code since the last resize starts again from where it is.
class AnchorPane : public QWidget
{
    Q_OBJECT
public:
    explicit AnchorPane(const QSize& designSize, QWidget* parent = nullptr);

    // Runs after every change of the pane's size, once the controls have followed it.
    std::function<void()> Resized;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Follow(int dw, int dh);

    QSize m_last;
};
