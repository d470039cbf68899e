#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// A crowd at a host's door as a program of its own, so its sockets spend this process's
// descriptors and not the host's:
//   door_crowd <port> <first>-<end> <connects per address> silent|speak|self
// connects to 127.0.0.1:<port> from 127.<10 + k / 200>.<k % 200>.1 for k from <first> up to
// <end>, every address once a round, as fast as connects complete. With "speak" each
// connection sends one byte, not a whole line, as soon as it is made; with "self" each connects
// to its own source address instead, so the host takes it for one from its own machine. Once every connect is made
// or has failed it writes
//   made <made> <failed>
// and holds every connection, saying nothing more, until its standard input closes. It holds
// them all, those the host closed too, within a descriptor limit it may not raise past the hard
// one: a bigger crowd runs as several.

namespace {

using Clock = std::chrono::steady_clock;

// Descriptors for every connection and a few more; as root the hard limit is raised too.
void RaiseLimit(rlim_t wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted))
        return;
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        raised.rlim_max = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        raised = limit;
        raised.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
}

struct Pending
{
    int fd;
    Clock::time_point since;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const int port = std::atoi(argv[1]);
    const std::string range = argv[2];
    const size_t dash = range.find('-');
    if (dash == std::string::npos)
        return 2;
    const int first = std::atoi(range.substr(0, dash).c_str());
    const int end = std::atoi(range.substr(dash + 1).c_str());
    if (first < 0 || end <= first)
        return 2;
    const int each = std::atoi(argv[3]);
    const bool speak = std::strcmp(argv[4], "speak") == 0;
    const bool self = std::strcmp(argv[4], "self") == 0;
    RaiseLimit(rlim_t(end - first) * rlim_t(each) + 64);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::vector<int> held;
    std::vector<Pending> pending;
    long made = 0;
    long failed = 0;
    const auto connected = [&](int fd) {
        ++made;
        if (speak) {
            const char byte = '|';
            [[maybe_unused]] const ssize_t n = ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        held.push_back(fd);
    };
    // Connects that complete at once finish here; the rest when the host's queue takes them.
    const auto settle = [&](int timeoutMs) {
        std::vector<pollfd> fds;
        for (const Pending& p : pending)
            fds.push_back({p.fd, POLLOUT, 0});
        ::poll(fds.data(), fds.size(), timeoutMs);
        const auto now = Clock::now();
        std::vector<Pending> still;
        for (size_t k = 0; k < pending.size(); ++k) {
            const Pending& p = pending[k];
            if (fds[k].revents == 0) {
                // A connect the host never answers gives up at last.
                if (now - p.since < std::chrono::seconds(60)) {
                    still.push_back(p);
                    continue;
                }
                ++failed;
                ::close(p.fd);
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err == 0) {
                connected(p.fd);
            } else {
                ++failed;
                ::close(p.fd);
            }
        }
        pending.swap(still);
    };

    for (int round = 0; round < each; ++round) {
        for (int k = first; k < end; ++k) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            const std::string source = "127." + std::to_string(10 + k / 200) + "." + std::to_string(k % 200) + ".1";
            ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                ++failed;
                continue;
            }
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
                ++failed;
                ::close(fd);
                continue;
            }
            if (self)
                to.sin_addr = from.sin_addr;
            const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (r == 0) {
                connected(fd);
            } else if (errno == EINPROGRESS) {
                pending.push_back({fd, Clock::now()});
            } else {
                ++failed;
                ::close(fd);
            }
        }
        settle(0);
    }
    while (!pending.empty())
        settle(100);
    std::printf("made %ld %ld\n", made, failed);
    std::fflush(stdout);

    char buf[64];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    for (const int fd : held)
        ::close(fd);
    return 0;
}
