#pragma once

class AutoSocket;
class QTimer;
class ScrollField;

// What the robots' seats need of the hosting table window: the robots' own connections and
// pacing timers, which the window builds as its controls, and its chat pane.
class RobotHost
{
public:
    virtual ~RobotHost() = default;

    // Robot k's connection to the host's own server (k 0..2); null outside that range.
    virtual AutoSocket* AutoPlayer(int k) const = 0;
    // The timer that spaces robot k's moves; null outside 0..2.
    virtual QTimer* AutoTimer(int k) const = 0;
    // The host's own chat pane, where the robots' notices and link errors show.
    virtual ScrollField* Chat() const = 0;
};
