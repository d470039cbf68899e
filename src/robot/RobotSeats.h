#pragma once

#include <QString>

class RobotHost;

// The robots seated at the host's own table: each one's greeting, the host lines it answers,
// its link errors and the pacing of its queued moves. Robot k is the window's AutoPlayer(k).
class RobotSeats
{
public:
    explicit RobotSeats(RobotHost& host);

    void ZNKConnected(int k);
    void CmdReceived(int k, const QString& command, const QString& data);
    void ErrReceived(int k, const QString& text);
    void Disconnected(int k);
    // Robot k's timer fired: its next queued line goes out.
    void TimerAction(int k);

private:
    RobotHost& m_host;
};
