#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Quits the application once the window is on screen.
class ExposedQuit : public QObject
{
public:
    explicit ExposedQuit(QWidget* w)
    {
        w->winId();
        w->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(o)->isExposed())
            QTimer::singleShot(0, qApp, &QApplication::quit);
        return false;
    }
};
