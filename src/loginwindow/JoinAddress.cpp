/*
 * Splits a typed join address at its first colon into a trimmed host and a port, with 6900 when no
 * colon is typed.
 */
#include "loginwindow/JoinAddress.h"

#include "shell/znkGlobals.h"

JoinAddress JoinAddress::Read(const QString& typed)
{
    const qsizetype colon = typed.indexOf(u':');
    if (colon < 0)
        return {typed.trimmed(), DefaultPort};
    return {typed.left(colon).trimmed(), znkGlobals::LeadingNumber(typed.mid(colon + 1).section(u':', 0, 0))};
}
