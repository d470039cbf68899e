/*
 * Starts a one-shot deadline on construction; Reset restarts it from now.
 */
#include "protocol/KillTimer.h"

#include "protocol/PlixSocket.h"

KillTimer::KillTimer(PlixSocket* connection, int period) : SockRef(connection)
{
    setSingleShot(true);
    setInterval(period);
    connect(this, &QTimer::timeout, this, &KillTimer::Event_Action);
    start();
}

void KillTimer::Reset(int period)
{
    start(period);
}

void KillTimer::Event_Action()
{
    // The QPointer turns null once the socket is destroyed.
    if (SockRef)
        SockRef->Disconnect();
}
