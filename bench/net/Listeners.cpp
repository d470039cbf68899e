#include "NetBench.h"
#include "Roles.h"

#include "protocol/PlixSocket.h"
#include <QTcpSocket>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netbench {

// listeners <port> <count>: that many lobby clients with the chat on, each from a loopback
// address of its own, reading everything until standard input closes.
int Listeners(int port, int count)
{
    std::vector<std::unique_ptr<PlixSocket>> socks;
    for (int k = 0; k < count; ++k) {
        socks.push_back(std::make_unique<PlixSocket>());
        if (!LobbyLogin(*socks.back(), port, QStringLiteral("L%1").arg(k), QStringLiteral("127.0.0.%1").arg(10 + k)))
            return 1;
        socks.back()->Send(QStringLiteral("ChatMe"));
    }
    Say(QStringLiteral("READY"));
    std::vector<pollfd> fds;
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    for (auto& s : socks)
        fds.push_back({int(s->Socket()->socketDescriptor()), POLLIN, 0});
    static char scratch[1 << 16];
    qint64 lost = 0;
    while (::poll(fds.data(), fds.size(), -1) >= 0) {
        if (fds[0].revents)
            break;
        for (size_t k = 1; k < fds.size(); ++k) {
            if (fds[k].revents & POLLIN) {
                if (::recv(fds[k].fd, scratch, sizeof scratch, MSG_DONTWAIT) == 0) {
                    fds[k].fd = -1;
                    ++lost;
                }
            } else if (fds[k].revents & (POLLERR | POLLHUP)) {
                fds[k].fd = -1;
                ++lost;
            }
        }
    }
    Say(QStringLiteral("LISTENERS LOST %1").arg(lost));
    return 0;
}

} // namespace netbench
