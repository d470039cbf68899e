#pragma once

#include <QString>

// A player's name is one name however it is written: "Joe1", "JOE1" and "jOE1" are the same
// player at a seat, on turn, behind a bridge and in the lobby's lists. Every copy compares and
// looks names up through here, so the host, a joined player, the robots and the lobby agree.
class PlayerName
{
public:
    static bool Same(const QString& a, const QString& b);
    // What a name is filed under: equal exactly for names that are Same.
    static QString Key(const QString& name);
};
