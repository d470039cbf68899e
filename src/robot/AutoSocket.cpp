/*
 * Points each robot connection at port 6900 on the local loopback address.
 */
#include "robot/AutoSocket.h"

AutoSocket::AutoSocket(QObject* parent) : PlixSocket(parent)
{
    SetAddress(QStringLiteral("127.0.0.1"));
    SetPort(6900);
}
