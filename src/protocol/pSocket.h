#pragma once

#include <QString>

#include "protocol/PlixSocket.h"

// The host's bridge for a player relayed by the lobby: a connection into the host's own
// listener. Only what the host server reads of it exists yet; the relaying comes with the
// lobby client.
class pSocket : public PlixSocket
{
    Q_OBJECT
public:
    explicit pSocket(const QString& name, QObject* parent = nullptr);

    QString Uname;        // the relayed player's lobby name
    QString PlayerIP;     // its address as the lobby reported it
    QString PlayerHash;   // its protocol letter as the lobby reported it
};
