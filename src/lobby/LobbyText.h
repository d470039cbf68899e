#pragma once

#include <QString>

// Texts that go into lobby lines or come out of them, widget-free.
class LobbyText
{
public:
    // A player name as the lobby takes it, and the longest lobby error code shown.
    static constexpr int NameMax = 23;
    static constexpr int CodeMax = 40;

    // One field of a lobby line: only characters the wire carries, no field or line separator,
    // at most max characters.
    static QString Field(const QString& text, int max);
    // A chat text: the wire's characters only ("|" may stay: the text is the last field).
    static QString Chat(const QString& text);
    // A number as a lobby list shows it: the number the text begins with, 0 when none.
    static QString Number(const QString& text);
    // The join address of a listed host: "address:port", or "address:0" when its port carries
    // the relay mark.
    static QString JoinAddress(const QString& listed);
    // The part of a host list's "address:port" after its colon, and before it.
    static QString PortPart(const QString& listed);
    static QString AddressPart(const QString& listed);
    // The grey of equal brightness of a colour (components 0..255).
    static int Gray(int red, int green, int blue);
};
