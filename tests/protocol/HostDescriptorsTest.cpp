#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "HostHarness.h"

extern char** environ;

using namespace hostharness;
using namespace znkGlobals;

namespace {

rlimit Limit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit;
}

constexpr char kLimitsVariable[] = "ZNK_DESCRIPTOR_LIMITS";

// The descriptor limits this copy of the program was started under to run one test
// (PassesInACopyUnder); none in a copy started any other way.
std::optional<rlimit> StartedUnder()
{
    const QList<QByteArray> given = qgetenv(kLimitsVariable).split(':');
    if (given.size() != 2)
        return std::nullopt;
    return rlimit{rlim_t(given[0].toULongLong()), rlim_t(given[1].toULongLong())};
}

// Runs the test under way again, alone, in a copy of this program started under these
// descriptor limits, its output passed on; true when it passed. A hard limit once lowered comes
// back only with a privilege (CAP_SYS_RESOURCE) a test cannot count on, and this process has
// other tests to run after.
bool PassesInACopyUnder(rlim_t soft, rlim_t hard)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return false;
    std::vector<std::string> variables{std::string(kLimitsVariable) + "=" + std::to_string(soft) + ":" + std::to_string(hard)};
    for (char** v = environ; *v; ++v) {
        if (std::strncmp(*v, kLimitsVariable, sizeof kLimitsVariable - 1) != 0)
            variables.emplace_back(*v);
    }
    std::vector<char*> env;
    for (std::string& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    const rlimit limits{soft, hard};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only what is safe between fork and exec in a process with threads.
        if (::dup2(out[1], STDOUT_FILENO) >= 0 && ::setrlimit(RLIMIT_NOFILE, &limits) == 0)
            ::execve(self, argv, env.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return false;
    }
    // Its output until it ends.
    std::string said;
    const QDeadlineTimer deadline(kStreamWait);
    pollfd more{out[0], POLLIN, 0};
    char buf[4096];
    ssize_t n = 0;
    while (!deadline.hasExpired() && ::poll(&more, 1, int(std::max<qint64>(1, deadline.remainingTime()))) > 0
           && (n = ::read(out[0], buf, sizeof buf)) > 0) {
        said.append(buf, size_t(n));
    }
    ::close(out[0]);
    // Set apart from this run's own lines.
    for (size_t at = 0; at < said.size();) {
        const size_t line = std::min(said.find('\n', at), said.size());
        std::printf("    | %s\n", said.substr(at, line - at).c_str());
        at = line + 1;
    }
    std::fflush(stdout);
    const bool ended = n == 0;
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.find("[  PASSED  ] 1 test.") != std::string::npos;
}

// Descriptors this process holds now; -1 when it can open none more to count them.
int OpenDescriptors()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent* entry = ::readdir(dir))
        n += entry->d_name[0] != '.';
    ::closedir(dir);
    return n - 1;   // the directory's own
}

// The most descriptors this process held at any one time while this lived, counted on a thread
// of its own every millisecond or so: a crowd that reached the limit stays there long enough.
class DescriptorPeak
{
public:
    explicit DescriptorPeak(int limit) : m_limit(limit)
    {
        m_thread = std::thread([this] {
            std::unique_lock hold(m_lock);
            while (!m_stop) {
                const int n = OpenDescriptors();
                m_most = std::max(m_most.load(), n < 0 ? m_limit : n);
                m_stopped.wait_for(hold, std::chrono::milliseconds(1));
            }
        });
    }
    ~DescriptorPeak()
    {
        {
            std::lock_guard hold(m_lock);
            m_stop = true;
        }
        m_stopped.notify_all();
        m_thread.join();
    }
    int Most() const { return m_most; }

private:
    int m_limit;
    std::atomic<int> m_most{0};
    std::mutex m_lock;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};

// tests/programs/DoorCrowd.cpp run as a child process: its connections cost the child
// descriptors, not this process. Stopped by closing its standard input.
class CrowdProgram
{
public:
    CrowdProgram(int port, const char* addresses, int each, const char* mode)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string portText = std::to_string(port);
        const std::string eachText = std::to_string(each);
        const char* argv[] = {DOOR_CROWD, portText.c_str(), addresses, eachText.c_str(), mode, nullptr};
        started = ::posix_spawn(&m_pid, DOOR_CROWD, &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
        if (!started)
            m_pid = -1;
    }
    ~CrowdProgram() { Stop(); }
    CrowdProgram(const CrowdProgram&) = delete;
    CrowdProgram& operator=(const CrowdProgram&) = delete;

    // Every connect made or failed ("made <made> <failed>").
    bool Made()
    {
        char buf[256];
        ssize_t n;
        while ((n = ::read(m_out, buf, sizeof buf)) > 0)
            m_said.append(buf, size_t(n));
        return m_said.find('\n') != std::string::npos;
    }
    std::string Said() const { return m_said; }

    // Its connections close as it ends.
    void Stop()
    {
        if (m_in >= 0)
            ::close(m_in);
        m_in = -1;
        if (m_pid > 0) {
            // Its end of the pipe closes as it exits.
            pollfd gone{m_out, POLLIN, 0};
            const QDeadlineTimer deadline(kWait);
            char buf[256];
            while (!deadline.hasExpired() && ::poll(&gone, 1, int(deadline.remainingTime())) > 0
                   && ::read(m_out, buf, sizeof buf) > 0) {
            }
            if (deadline.hasExpired())
                ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        if (m_out >= 0)
            ::close(m_out);
        m_out = -1;
    }

    bool started = false;

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_said;
};

// A connection from `source`, made without the event loop.
class RawConnect
{
public:
    RawConnect(const char* source, int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0
               && (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 || errno == EINPROGRESS);
    }
    ~RawConnect()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // The host closed it.
    bool Closed() const
    {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN);
    }
    int fd = -1;
    bool made = false;
};

using HostDescriptors = HostTest;

// ---- The limit the host starts with

// Raised to what the room needs and no further: every program the host starts inherits it.
TEST_F(HostDescriptors, StartRaisesTheSoftDescriptorLimitToWhatTheRoomNeedsAsFarAsTheHardOneAllows)
{
    const std::optional<rlimit> under = StartedUnder();
    if (!under) {
        std::vector<rlim_t> hards{2048, 4096};
        // A container's hard limit runs to a million and more: not for every child of ours.
        if (Limit().rlim_max != RLIM_INFINITY && Limit().rlim_max > rlim_t(cServer::DescriptorsWanted))
            hards.push_back(Limit().rlim_max);
        for (const rlim_t hard : hards)
            EXPECT_TRUE(PassesInACopyUnder(1024, hard)) << "hard limit " << hard;
        return;
    }
    // As it was before the table's first start.
    const rlimit lowered{under->rlim_cur, under->rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    server->Start(0);
    ASSERT_TRUE(server->IsListening());
    EXPECT_EQ(Limit().rlim_cur, std::min(under->rlim_max, rlim_t(cServer::DescriptorsWanted)));
    EXPECT_EQ(Limit().rlim_max, under->rlim_max);
    // Every descriptor the limit leaves beside the kept ones, up to the most it ever wants.
    EXPECT_EQ(server->Places(), std::min(cServer::MaxWaiting, int(under->rlim_max) - cServer::KeptDescriptors));
}

TEST_F(HostDescriptors, TheRoomAndTheKeptDescriptorsFitUnderTheLimit)
{
    const std::optional<rlimit> under = StartedUnder();
    if (!under) {
        for (const rlim_t limit : {rlim_t(1024), rlim_t(1536), rlim_t(512)})
            EXPECT_TRUE(PassesInACopyUnder(limit, limit)) << "limit " << limit;
        return;
    }
    const int limit = int(under->rlim_max);
    EXPECT_EQ(Limit().rlim_cur, under->rlim_max);
    EXPECT_GE(server->Places(), 1);
    EXPECT_LE(server->Places() + cServer::KeptDescriptors, limit);
    // Where the limit keeps them all easily, every other descriptor is the room's.
    if (limit >= 4 * cServer::KeptDescriptors) {
        EXPECT_EQ(server->Places(), std::min(cServer::MaxWaiting, limit - cServer::KeptDescriptors));
    }
    // Fewer asked for, fewer had.
    server->WaitingPlaces = 100;
    EXPECT_EQ(server->Places(), 100);
}

// ---- A crowd at a full room

struct CrowdKind
{
    const char* name;
    const char* room;   // how the connections that fill the room come (DoorCrowd's modes)
    const char* more;   // and those that come while the table is busy
};

void PrintTo(const CrowdKind& kind, std::ostream* os)
{
    *os << kind.name;
}

class HostDescriptorsCrowd : public HostTest, public ::testing::WithParamInterface<CrowdKind>
{
};

// A crowd of several programs (each holds what its own limit allows): addresses `first` up to
// `end` of DoorCrowd's, connecting `each` times, `per` addresses a program.
std::vector<std::unique_ptr<CrowdProgram>> Crowd(int port, int first, int end, int each, int per, const char* mode)
{
    std::vector<std::unique_ptr<CrowdProgram>> crowd;
    for (int k = first; k < end; k += per) {
        const std::string range = std::to_string(k) + "-" + std::to_string(std::min(end, k + per));
        crowd.push_back(std::make_unique<CrowdProgram>(port, range.c_str(), each, mode));
    }
    return crowd;
}

bool AllStarted(const std::vector<std::unique_ptr<CrowdProgram>>& crowd)
{
    return std::all_of(crowd.begin(), crowd.end(), [](const auto& c) { return c->started; });
}

// Every program of it made or failed every connect.
bool AllMade(std::vector<std::unique_ptr<CrowdProgram>>& crowd)
{
    return std::all_of(crowd.begin(), crowd.end(), [](const auto& c) { return c->Made(); });
}

// Connects made, as the programs reported them; none when one failed.
long Connects(const std::vector<std::unique_ptr<CrowdProgram>>& crowd)
{
    long all = 0;
    for (const auto& c : crowd) {
        long made = 0;
        long failed = 0;
        if (std::sscanf(c->Said().c_str(), "made %ld %ld", &made, &failed) != 2 || failed != 0)
            return 0;
        all += made;
    }
    return all;
}

std::string Said(const std::vector<std::unique_ptr<CrowdProgram>>& crowd)
{
    std::string said;
    for (const auto& c : crowd)
        said += c->Said();
    return said;
}

// Connections from 700 addresses, two from each, overfill the room; then 125 fresh addresses
// connect 8 times each while the table's thread is busy. The host keeps descriptors to spare
// throughout, can still start a thread, the seated player chats on, and once the crowd is gone a
// new player joins.
TEST_P(HostDescriptorsCrowd, TheHostKeepsDescriptorsToSpareWhenACrowdOverfillsTheRoomWhileTheTableIsBusy)
{
    constexpr rlim_t limit = 1024;
    const std::optional<rlimit> under = StartedUnder();
    if (!under) {
        EXPECT_TRUE(PassesInACopyUnder(limit, limit));
        return;
    }
    ASSERT_EQ(under->rlim_max, limit);
    // Free at all times whatever the crowd does: room for a player, a thread, a file.
    constexpr int reserve = 64;
    server->JoinDeadline = 60000;   // only the room closes anything here
    const int places = server->Places();
    EXPECT_LE(places + cServer::KeptDescriptors, int(limit));
    QSignalSpy failed(server, &cServer::AcceptError);
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);

    DescriptorPeak peak{int(limit)};
    const auto spare = [&] { return peak.Most() + reserve <= int(limit) && failed.isEmpty(); };
    const auto report = [&] {
        return QStringLiteral(" at most %1 descriptors, %2 failed accepts, %3 waiting")
            .arg(peak.Most())
            .arg(failed.size())
            .arg(server->WaitingCount())
            .toStdString();
    };

    auto room = Crowd(port, 0, 700, 2, 175, GetParam().room);
    ASSERT_TRUE(AllStarted(room));
    ASSERT_TRUE(WaitUntil([&] { return AllMade(room); }, kStreamWait)) << Said(room);
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == places || !spare(); }, kStreamWait)) << report();
    ASSERT_TRUE(spare()) << report();

    // The table's thread busy while they connect: whatever the door hands it waits.
    auto more = Crowd(port, 1000, 1125, 8, 42, GetParam().more);
    ASSERT_TRUE(AllStarted(more));
    const QDeadlineTimer busy(300);
    // A ceiling far past what a thousand connects take on a starved machine, well inside the
    // copy's own.
    const QDeadlineTimer ceiling(60000);
    std::unique_ptr<RawConnect> cue;
    bool judged = false;
    // Busy until the door has judged a connect made after all of theirs, so theirs too.
    while (!(busy.hasExpired() && judged) && !ceiling.hasExpired()) {
        if (!cue && AllMade(more)) {
            cue = std::make_unique<RawConnect>("127.0.3.1", port);
            ASSERT_TRUE(cue->made) << std::strerror(errno) << report();
        }
        judged = cue && (server->WaitingFrom(QStringLiteral("127.0.3.1")) > 0 || cue->Closed());
    }
    ASSERT_TRUE(judged) << Said(more) << report();
    // Every connect of theirs was made.
    EXPECT_EQ(Connects(room), 700 * 2) << Said(room);
    EXPECT_EQ(Connects(more), 125 * 8) << Said(more);
    EXPECT_TRUE(spare()) << report();

    // A thread, with descriptors of its own, still starts.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const char one = '1';
        [[maybe_unused]] const ssize_t n = ::write(ends[1], &one, 1);
    }));
    thread->start();
    pollfd wrote{ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&wrote, 1, kWait), 1);
    thread->wait();
    ::close(ends[0]);
    ::close(ends[1]);

    // The seated player chats on and hears itself.
    const QString said = QStringLiteral("through the crowd");
    ann->Send(GameLine::Chat(said));
    EXPECT_TRUE(ann->WaitFor(GameLine::Chat(GameLine::Words(QStringLiteral("Ann"), said))));
    EXPECT_FALSE(ann->closed);
    EXPECT_TRUE(spare()) << report();

    cue.reset();
    more.clear();
    room.clear();
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 0; }, kStreamWait)) << report();
    auto bob = Joined(QStringLiteral("Bob"));
    EXPECT_TRUE(bob);
    EXPECT_FALSE(ann->closed);
    EXPECT_TRUE(spare()) << report();
}

INSTANTIATE_TEST_SUITE_P(Table, HostDescriptorsCrowd,
                         ::testing::Values(CrowdKind{"silent", "silent", "silent"},
                                           CrowdKind{"silent room, newcomers that speak", "silent", "speak"},
                                           CrowdKind{"all speak", "speak", "speak"},
                                           CrowdKind{"silent room, newcomers from this machine", "silent", "self"}));

} // namespace
