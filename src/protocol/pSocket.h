#pragma once

#include <QString>

#include "protocol/PlixSocket.h"

// The host's bridge for a player relayed by the lobby: a connection into the host's own
// listener, so the server treats the player like any other. Every line the server sends it goes
// to the lobby addressed to the player; the player's lines come in through Login's
// SendToProxySock. It never reads the game lines it carries.
class pSocket : public PlixSocket
{
    Q_OBJECT
public:
    explicit pSocket(const QString& name, QObject* parent = nullptr);

    QString Uname;        // the relayed player's lobby name
    QString PlayerIP;     // its address as the lobby reported it
    QString PlayerHash;   // its protocol letter as the lobby reported it

    // A line of the player's, on its way to the host.
    void Carry(const QString& line);
    // Nothing of the player's has gone through it yet, the lobby reported the same address and
    // letter, and it is still connecting or connected: a request again may keep it.
    bool Fresh(const QString& address, const QString& letter) const;
    // It has told the lobby that it is connected.
    bool Announced() const { return m_announced; }

protected:
    void WriteBytes(const QByteArray& bytes) override;

private:
    void Event_ZNKConnected();
    void Event_CmdReceived(const QString& cmd, const QString& data);
    void Event_ErrReceived(const QString& text);
    void Event_Disconnected();
    // The lobby link, while it is up.
    static PlixSocket* Lobby();

    bool m_carried = false;
    bool m_announced = false;
};
