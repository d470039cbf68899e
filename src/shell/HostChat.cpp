/*
 * Formats a chat line as "[name] text", shows it on the host's own table when a table exists, and
 * hands it to the host socket as a Chat line when the socket exists.
 */
#include "shell/znkGlobals.h"

#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "shell/TableHooks.h"

namespace znkGlobals {

void SendChat(const QString& name, const QString& text)
{
    const QString line = u'[' + name + QStringLiteral("] ") + text;
    if (Table)
        Table->ChatAdd(line);
    if (HostSocket)
        HostSocket->Send(GameLine::Chat(line));
}

} // namespace znkGlobals
