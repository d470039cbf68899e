#include "NetBench.h"
#include "Roles.h"
#include "Player.h"

namespace netbench {

// player <name> <port> [log]: a scripted player joined to the host on `port`; "chat <k>" and
// "burst <run> <lines>" from the driver; "cards <k> <n>" sends a meld of n cards in one line.
int Play(const QString& name, int port, const QString& logPath)
{
    Player player(name, logPath);
    Commands commands([&](const QString& line) { player.Command(line); });
    player.Join(port);
    const int rc = QCoreApplication::exec();
    discards.reset();
    return rc;
}

} // namespace netbench
