#pragma once

#include <QString>
#include <QVector>

#include "protocol/GameLine.h"
#include "protocol/RelayLine.h"

// The longest lines honest programs send, per link, built as the programs build them: names of
// 23 letters, 200 characters of chat, a listed host with both marks, and every card of eight
// decks in one card line (a "Draw All" pile taken, or a whole hand replayed).
namespace longest {

// A name as long as the Login window takes.
inline QString Name(QChar first = u'H')
{
    QString name(23, u'a');
    name[0] = first;
    return name;
}

// A host's name as the lobby lists it: a game with a password, played in partnerships.
inline QString Listed(QChar first = u'H')
{
    return QStringLiteral("#*") + Name(first);
}

// As much as a chat entry takes.
inline QString Chat(int n = 0)
{
    QString text = QStringLiteral("%1 ").arg(n, 3, 10, QChar(u'0'));
    while (text.size() < GameLine::ChatMax)
        text += QStringLiteral("words of table chat ");
    return text.left(GameLine::ChatMax);
}

// Every card of eight decks.
inline GameLine::Cards EightDecks()
{
    GameLine::Cards cards;
    for (int deck = 0; deck < 8; ++deck) {
        for (int card = 1; card <= 54; ++card)
            cards << card;
    }
    return cards;
}

struct Line
{
    const char* link;
    QString text;
};

inline QVector<Line> All()
{
    const QString host = Name(u'H');
    const QString player = Name(u'P');
    const QString words = GameLine::Chat(GameLine::Words(player, Chat()));
    const QString deal = GameLine::Deal(EightDecks());
    // The pile's top on a wild book of every two and joker, the longest meld a player sends.
    GameLine::Cards wild;
    for (int32_t card : EightDecks()) {
        if (card >= 49)
            wild << card;
    }
    const QString pickUp = GameLine::PickUp(player, 11, wild.mid(1), wild.first());
    return {
        {"host to player: a whole hand or pile", deal},
        {"host to player: chat", words},
        {"player to host: chat", GameLine::Chat(Chat())},
        {"player to host: a wild book picked up", pickUp},
        {"host to lobby: a whole hand or pile", RelayLine::ToClient(player, deal)},
        {"host to lobby: chat", RelayLine::ToClient(player, words)},
        {"lobby to player: a whole hand or pile", RelayLine::ToClient(Listed(), deal)},
        {"lobby to player: chat", RelayLine::ToClient(Listed(), words)},
        {"player to lobby: chat", RelayLine::ToHost(Listed(), GameLine::Chat(Chat()))},
        {"player to lobby: a wild book picked up", RelayLine::ToHost(Listed(), pickUp)},
        {"lobby to host: chat", RelayLine::ToHost(player, GameLine::Chat(Chat()))},
        {"lobby to client: lobby chat", QStringLiteral("ChatMe|") + player + u'|' + Chat()},
        {"client to lobby: lobby chat", QStringLiteral("ChatMe|") + Chat()},
    };
}

} // namespace longest
