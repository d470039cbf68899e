#include "loginwindow/JoinAddress.h"

#include "protocol/LineCodec.h"
#include "shell/znkGlobals.h"

JoinAddress JoinAddress::Read(const QString& typed)
{
    const qsizetype colon = typed.indexOf(u':');
    if (colon < 0)
        return {typed.trimmed(), DefaultPort};
    return {typed.left(colon).trimmed(), znkGlobals::LeadingNumber(typed.mid(colon + 1).section(u':', 0, 0))};
}

QString JoinAddress::AsciiName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        const uint u = c.unicode();
        if (u < 128) {
            out += c;
            continue;
        }
        if (const char plain = LineCodec::AsciiEquivalent(u)) {
            out += QLatin1Char(plain);
            continue;
        }
        // The letters no single ASCII letter stands for; anything else is left out.
        switch (u) {
        case 0xC6: out += QLatin1String("AE"); break;
        case 0xE6: out += QLatin1String("ae"); break;
        case 0xDE: out += QLatin1String("Th"); break;
        case 0xFE: out += QLatin1String("th"); break;
        case 0xDF: out += QLatin1String("ss"); break;
        default: break;
        }
    }
    return out;
}
