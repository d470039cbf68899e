#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Quits the application once the window is on screen: the run ends with the first frame, so
// what a program queues for after that frame is not counted as start-up.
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
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(o)->isExposed()) {
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    QCoreApplication::removePostedEvents(nullptr);
                    QApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};
