/*
 * Turns a lobby line's command word or refusal code into an enum by a linear search of two
 * constant tables. The match is exact and case-sensitive, so "pCount" must arrive with its
 * lowercase p. A word or code found in neither table gives Unknown or Other.
 */
#include "lobby/LobbyLine.h"

#include <QLatin1String>

namespace {

struct Word {
    QLatin1String text;
    LobbyLine::Kind kind;
};

// Each wire word is exactly six letters. A word missing from this table parses as Kind::Unknown.
const Word kWords[] = {
    {QLatin1String("Online"), LobbyLine::Kind::Online}, {QLatin1String("LineMe"), LobbyLine::Kind::LineMe},
    {QLatin1String("NoLine"), LobbyLine::Kind::NoLine}, {QLatin1String("HostMe"), LobbyLine::Kind::HostMe},
    {QLatin1String("NoHost"), LobbyLine::Kind::NoHost}, {QLatin1String("Status"), LobbyLine::Kind::Status},
    {QLatin1String("RdBkWi"), LobbyLine::Kind::RdBkWi}, {QLatin1String("Playrs"), LobbyLine::Kind::Playrs},
    {QLatin1String("Hoster"), LobbyLine::Kind::Hoster}, {QLatin1String("ChatMe"), LobbyLine::Kind::ChatMe},
    {QLatin1String("NoChat"), LobbyLine::Kind::NoChat}, {QLatin1String("ChatNo"), LobbyLine::Kind::ChatNo},
    {QLatin1String("Pageer"), LobbyLine::Kind::Pageer}, {QLatin1String("pCount"), LobbyLine::Kind::PCount},
    {QLatin1String("GameOn"), LobbyLine::Kind::GameOn}, {QLatin1String("AdChat"), LobbyLine::Kind::AdChat},
};

struct Code {
    QLatin1String text;
    LobbyLine::Refusal refusal;
};

// Three-letter refusal codes. Any other code maps to Refusal::Other, and PlixSock_ErrReceived
// shows such codes as they came.
const Code kCodes[] = {
    {QLatin1String("Dup"), LobbyLine::Refusal::NameInUse}, {QLatin1String("Wal"), LobbyLine::Refusal::Blocked},
    {QLatin1String("New"), LobbyLine::Refusal::OldVersion}, {QLatin1String("Two"), LobbyLine::Refusal::Twice},
    {QLatin1String("Ban"), LobbyLine::Refusal::Banned},
};

} // namespace

LobbyLine::Kind LobbyLine::KindOf(const QString& command)
{
    // The first equal entry wins. The table holds no duplicate words, so the order does not
    // matter.
    for (const Word& w : kWords) {
        if (command == w.text)
            return w.kind;
    }
    return Kind::Unknown;
}

LobbyLine::Refusal LobbyLine::RefusalOf(const QString& code)
{
    for (const Code& c : kCodes) {
        if (code == c.text)
            return c.refusal;
    }
    // Banned and Other are both shown with the raw code by PlixSock_ErrReceived.
    return Refusal::Other;
}
