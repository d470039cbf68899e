#pragma once

#include <QString>
#include <QStringList>

// The lobby's "GameOn" lines, which carry game lines for a player who reaches the host only
// through the lobby. Toward the host a line reads "GameOn|" + host + "|Host" + game line; toward
// the player "GameOn|" + player + "|Client" + game line, where the game line keeps its leading
// bar, so its head's four letters become a field of their own.
class RelayLine
{
public:
    static inline const QString Command = QStringLiteral("GameOn");

    // ---- Host's bridge to the lobby, addressed to the relayed player ----
    static QString ToClient(const QString& player, const QString& gameLine);
    static QString ClientConnected(const QString& player);
    // text: what followed "Err:" ("*Game Full"), or "Cod".
    static QString ClientErr(const QString& player, const QString& text);
    static QString ClientDisconnect(const QString& player);

    // ---- Joining player to the lobby, addressed to the host ----
    static QString ToHost(const QString& host, const QString& gameLine);
    static QString HostConnect(const QString& host);
    static QString HostDisconnect(const QString& host);

    // One "GameOn" line as the lobby interpreter hands it on: the data after "GameOn|",
    // name | side | kind | rest.
    struct Parsed
    {
        bool valid = false;   // at least 3 fields
        QString name;         // field 1: the other end's lobby name
        QString side;         // field 2: "Host", "Client" or "Error"
        QString kind;         // field 3: "Connect", "Connected", "Disconnect", "Err:..." or a head's letters
        QString rest;         // fields 4 on, joined by "|"
        QStringList fields;

        // The game line again: "|" + fields 3 on (what the host's bridge passes to its server).
        QString GameLine() const;
        // The head and data as the joined player's interpreter takes them.
        QString Cmd() const { return u'|' + kind + u'|'; }
        bool IsConnect() const;
        bool IsConnected() const;
        bool IsDisconnect() const;
        bool IsErr() const;
        // Of an "Err:" kind: what stands between its first and second colon.
        QString ErrText() const;
        // Of a "Connect" line: the player's address and protocol letter.
        QString Address() const { return fields.value(3); }
        QString Letter() const { return fields.value(4); }
    };
    static Parsed Read(const QString& data);
};
