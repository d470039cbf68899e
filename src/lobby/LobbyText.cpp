/*
 * Small string helpers for lobby lines. They filter text into fields, clean chat, keep a leading
 * number, split "address:port" at the last colon, and compute a gray level.
 */
#include "lobby/LobbyText.h"

#include "protocol/LineCodec.h"
#include "shell/znkGlobals.h"

QString LobbyText::Field(const QString& text, int max)
{
    QString out;
    for (const QChar c : text) {
        // The limit counts kept characters: dropped ones do not count toward max.
        if (out.size() >= max)
            break;
        if (c != u'|' && c != u'\t' && LineCodec::InCharacterSet(c.unicode()))
            out.append(c);
    }
    return out;
}

QString LobbyText::Chat(const QString& text)
{
    return LineCodec::Carriable(text).remove(u'\t');
}

QString LobbyText::Number(const QString& text)
{
    return QString::number(znkGlobals::LeadingNumber(text));
}

QString LobbyText::PortPart(const QString& listed)
{
    const qsizetype colon = listed.lastIndexOf(u':');
    return colon < 0 ? QString() : listed.mid(colon + 1);
}

QString LobbyText::AddressPart(const QString& listed)
{
    const qsizetype colon = listed.lastIndexOf(u':');
    return colon < 0 ? listed : listed.left(colon);
}

QString LobbyText::JoinAddress(const QString& listed)
{
    if (PortPart(listed).startsWith(u'*'))
        return AddressPart(listed) + QStringLiteral(":0");
    return listed;
}

int LobbyText::Gray(int red, int green, int blue)
{
    // Integer weights: white must stay exactly white.
    return (299 * red + 587 * green + 114 * blue) / 1000;
}
