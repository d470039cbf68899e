#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "protocol/GameLine.h"
#include "protocol/KillTimer.h"
#include "protocol/LineAllowance.h"
#include "protocol/PlixSocket.h"

class cServer;

// The host's end of one player's connection. Until the player has joined (UserName empty)
// every line is identification; after, it is play.
class cSocket : public PlixSocket
{
    Q_OBJECT
public:
    cSocket(qintptr descriptor, cServer* server);
    ~cSocket() override;

    QString UserName;
    // The identification deadline; none once the player has joined or was refused.
    KillTimer* TimeOut() const { return m_timeOut.get(); }
    QStringList Holds;
    int32_t Vers = 0;
    QString PlayerHash;
    // The player's own address: the peer's, or for a player relayed by the lobby the address
    // the lobby reported (taken from its bridge on "|Prxy|"). A kept seat is held for it.
    QString PlayerIP;
    // The peer's address as it connected.
    QString Remote() const { return m_remote; }
    // The peer is one of the host's own links into its door, a robot or a lobby bridge, as the
    // door knew it by the port named before it connected (cServer::ConnectOwn).
    bool FromThisMachine() const { return m_local; }
    // Closed unanswered to make room for a newcomer (WaitingRoom::Enter).
    void GiveWay();
    // Its peer is gone: the loss handled now, as its event would have it.
    void LoseNow();
    // What the door knew of the connection when it handed it over: its number, when it was
    // accepted, whether it is the host's own (it then has no place yet), the address it was
    // judged by, and what the door read of it.
    void Arrived(quint64 doorId, qint64 takenMs, bool own, const QHostAddress& from, const QByteArray& early);
    quint64 DoorId() const { return m_doorId; }

    // Replays seats from..to (both included) of the host's table to this player.
    void AddPlayers(int from, int to, int joinerSeat);

    void Event_CmdReceived(const QString& cmd, const QString& data);
    void Event_Disconnected();
    void Event_ZNKConnected();
    void Event_ErrReceived(const QString& text);
    void Event_ErrFlood();

protected:
    void WriteBytes(const QByteArray& bytes) override;

private:
    bool OlderPeer() const;
    void Announce(const QString& data);
    void FirstIdentification(const QString& data, const QString& versionRefusal);
    void FullIdentification(const QString& data, const QString& versionRefusal);
    // A seat kept for the player at this connection's address.
    bool MayTakeBack(int seat) const;
    // hello: the first line of a copy that identifies in full next.
    bool NameAccepted(const QString& name, bool hello);
    void Join(const QString& name, bool oneStep);
    void Replay(int seat);
    // A joined player's line: chat at any time, a move only from the player on turn.
    void PlayerCommand(GameLine::Kind kind, const QString& data);
    // The moves, each checked whole against the host's copy of the seat before it is applied.
    void DrawMove();
    void PickUpMove(const QString& data);
    void DiscardMove(const QString& data);
    // A meld and a take-back of the player on turn, on its own books only.
    void BookMove(const QString& data);
    void NoBookMove(const QString& data);
    // A move that breaks a rule: the host's chat tells why, and the player is dropped.
    void RuleBreak(const QString& ending);
    // The foot of the seat on turn into its hand once its hand is empty.
    void HandOverFoot();
    void Refuse(const QString& line);

    cServer* m_server;
    std::unique_ptr<KillTimer> m_timeOut;
    quint64 m_doorId = 0;
    qint64 m_takenMs = -1;
    bool m_local = true;
    bool m_spoke = false;
    // The host told the connection itself that it cannot join now (a full table, a name
    // taken): trying again is what a player does.
    bool m_answered = false;
    QString m_remote;              // the peer's address as it connected
    bool m_deadlineRestarted = false;
    LineAllowance m_chat;
    LineAllowance m_hellos;
};
