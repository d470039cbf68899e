#include "shell/znkGlobals.h"

// Seats, teams and the name rule, as plain state; seating and unseating a player, which the
// table shows and the host announces, sit with the host's server.

namespace znkGlobals {

namespace {

bool IsAccented(QChar c)
{
    return c.unicode() >= 192 && c.unicode() <= 255;
}

} // namespace

int SeatOf(const QString& name)
{
    // An empty name would find an empty seat.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < int(PlayerList.size()); ++i) {
        if (SameText(PlayerList[size_t(i)], name))
            return i;
    }
    return -1;
}

bool GoodName(const QString& name)
{
    if (name.isEmpty() || name.size() >= 24)
        return false;
    QString rest;
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!plain)
            rest += c;
    }
    if (rest.isEmpty())
        return true;
    // Every space-separated piece of what is left must begin with an accented letter.
    const QStringList pieces = rest.split(u' ');
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || !IsAccented(piece[0]))
            return false;
    }
    return true;
}

void ClearPlayers()
{
    for (QString& n : PlayerList)
        n.clear();
}

QString GetTeamNames(const QString& team)
{
    if (!Partners)
        return {};
    if (SameText(team, QStringLiteral("TeamA")))
        return PlayerList[0] + u'\t' + PlayerList[1];
    if (SameText(team, QStringLiteral("TeamB")))
        return PlayerList[2] + u'\t' + PlayerList[3];
    return {};
}

} // namespace znkGlobals
