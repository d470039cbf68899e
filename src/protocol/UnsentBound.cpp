#include "protocol/UnsentBound.h"

#include <QAbstractSocket>
#include <QByteArray>

void UnsentBound::WriteNow(QAbstractSocket& socket, const QByteArray& bytes)
{
    if (bytes.isEmpty() || socket.state() != QAbstractSocket::ConnectedState)
        return;
    socket.write(bytes);
    // Qt would otherwise keep the bytes until the event loop comes back to the socket.
    socket.flush();
}

bool UnsentBound::Passed(const QAbstractSocket& socket)
{
    return socket.bytesToWrite() > MaxUnsent;
}
