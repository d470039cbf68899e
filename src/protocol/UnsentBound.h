#pragma once

#include <QtGlobal>

class QAbstractSocket;
class QByteArray;

// How much of one connection's output may wait in this program's memory. Every write is handed
// to the kernel at once, so what still waits afterwards is only what the peer has made no room
// for: next to nothing for a peer that reads, however large a burst it is sent; a peer that
// never reads fills it and is closed. Shared by the host and the stand-in lobby.
class UnsentBound
{
public:
    // Far above any burst a table or a lobby makes, counted after the kernel took its share.
    static constexpr qint64 MaxUnsent = 1024 * 1024;

    // Writes the bytes and hands them to the kernel before returning, so a line leaves before
    // anything else the event loop has queued (a repaint above all).
    static void WriteNow(QAbstractSocket& socket, const QByteArray& bytes);
    // More than MaxUnsent waits unsent: the peer does not read.
    static bool Passed(const QAbstractSocket& socket);
};
