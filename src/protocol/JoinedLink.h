#pragma once

#include <QString>
#include <cstdint>

class JoinedTable;

// The joined player's link to its host (direct, or relayed by the lobby when the table's
// Client has Port 0) and the interpreter of every line the host sends.
class JoinedLink
{
public:
    explicit JoinedLink(JoinedTable& table);

    JoinedTable& Table() const { return m_table; }

    // The Client socket's events.
    void Client_HashReceived(const QString& letter);
    void Client_ErrReceived(const QString& text);
    void Client_CmdReceived(const QString& command, const QString& data);
    void Client_Disconnected();
    void Client_ZNKConnected();
    void Client_ErrFlood();

    void SetHashType(const QString& letter);
    void ClientSend(const QString& line);
    // One relay line from the lobby: host name, "Client", kind, rest.
    void ClientSock(const QString& text);
    void ClientSockCmd(const QString& cmd, const QString& data);
    // The chat line of a socket error number.
    void LogError(int32_t code);
    // The link is lost: beep, LogError(code), the game stopped.
    void LinkLost(int32_t code);
    // Connected to a host, or in a join through the lobby's relay.
    bool Joined() const;
    // This copy ends a link whose host sent what the table cannot take.
    void EndHostLink();

private:
    // The link is made: the lobby steps aside and the player names itself.
    void LinkMade();
    // The host's lines that carry the turn, the round, the deal and the pile.
    void ClientTurn(const QString& data);
    void ClientPref(const QString& data);
    void ClientGame(const QString& data);
    void ClientDeal(const QString& data);
    void ClientDisC(const QString& data);
    void ClientNoMo(const QString& data);
    // At the start of the own turn: offer the pile or draw two at once.
    void OwnTurnDraw();

    JoinedTable& m_table;
};
