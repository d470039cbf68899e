#pragma once

#include <QString>

// The lines the lobby sends us, told apart once by their command word or refusal code.
class LobbyLine
{
public:
    // By command word; Unknown for any word this client does not take.
    enum class Kind {
        Unknown,
        Online,  // our login is accepted
        LineMe,  // a player came online
        NoLine,  // a player left
        HostMe,  // a host is listed or its entry refreshed
        NoHost,  // a host left the list
        Status,  // a host's seat count and round
        RdBkWi,  // a host's black, red and wild rules
        Playrs,  // the players at a host
        Hoster,  // the host a player sits at
        ChatMe,  // a chat line, or a player who turned chat on
        NoChat,  // a player turned chat off
        ChatNo,  // a player's chat is on but not shown
        Pageer,  // someone paged us
        PCount,  // the players online
        GameOn,  // a relayed game line
        AdChat,  // the lobby's own notice
    };
    static Kind KindOf(const QString& command);

    // By the lobby's refusal code; Other for a code shown as it came.
    enum class Refusal {
        Other,
        NameInUse,  // Dup
        Blocked,    // Wal: our port cannot be reached; the link stays
        OldVersion, // New
        Twice,      // Two
        Banned,     // Ban
    };
    static Refusal RefusalOf(const QString& code);
};
