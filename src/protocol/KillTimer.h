#pragma once

#include <QPointer>
#include <QTimer>

class PlixSocket;

// The identification deadline of one connection: fires once and drops the connection if it
// still exists. It never keeps the connection alive.
class KillTimer : public QTimer
{
    Q_OBJECT
public:
    static constexpr int DefaultPeriod = 6000;

    KillTimer(PlixSocket* connection, int period = DefaultPeriod);

    // A new period of `period` ms from now.
    void Reset(int period);
    void Event_Action();

    QPointer<PlixSocket> SockRef;
};
