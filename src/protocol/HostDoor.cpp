#include "protocol/HostDoor.h"

#include <QHostAddress>
#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/AddressKey.h"
#include "protocol/FirstLine.h"
#include "protocol/LineAllowance.h"

namespace {

constexpr quint64 kListener = 1;
constexpr quint64 kWakeUp = 2;
// Connects taken from the listener before the door turns to the connections it holds.
constexpr int kAcceptsPerPass = 64;
// Connections the table may be told to let go of at once beyond the places: while it is busy,
// newcomers wait rather than take descriptors it has not given back.
constexpr int kGivingWayAtMost = 64;

QHostAddress Address(const sockaddr_storage& a)
{
    return QHostAddress(reinterpret_cast<const sockaddr*>(&a));
}

// The same address at both ends: a robot, a lobby bridge or another program on this machine.
bool FromThisMachine(int fd, const QHostAddress& peer)
{
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return false;
    return peer.isEqual(Address(local), QHostAddress::TolerantConversion);
}

int Listener(int port, int backlog)
{
    // Every interface, IPv6 and IPv4 alike, where the system has IPv6.
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    const int zero = 0;
    if (fd >= 0) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(quint16(port));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 && ::listen(fd, backlog) == 0)
            return fd;
        const bool inUse = errno == EADDRINUSE;
        ::close(fd);
        if (inUse)
            return -1;
    }
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(quint16(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 && ::listen(fd, backlog) == 0)
        return fd;
    ::close(fd);
    return -1;
}

quint16 PortOf(const sockaddr_storage& a)
{
    return a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port)
                                   : ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
}

// Errors of accept that end only the connect they were about (the peer gone, the network in
// trouble): the next connect in the queue is taken as usual.
bool OnlyThisConnect(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

int BoundPort(int fd)
{
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return 0;
    return a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

} // namespace

HostDoor::HostDoor(std::function<void()> post, std::function<Terms()> terms, std::function<qint64()> clock)
    : m_post(std::move(post)), m_termsOf(std::move(terms)),
      m_clock(clock ? std::move(clock) : std::function<qint64()>(&LineAllowance::NowMs)),
      m_charge(ConnectCharge::Levels{})
{
    RefreshTerms();
}

void HostDoor::RefreshTerms()
{
    if (m_termsOf)
        m_terms = m_termsOf();
    m_room.SetGrace(m_terms.graceMs);
    m_room.SetCaps(m_terms.perBlock);
}

HostDoor::~HostDoor()
{
    Close();
}

bool HostDoor::Open(int port, int backlog)
{
    Close();
    m_listen = Listener(port, backlog);
    if (m_listen < 0)
        return false;
    m_port = BoundPort(m_listen);
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listen{};
    listen.events = EPOLLIN;
    listen.data.u64 = kListener;
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeUp;
    if (m_epoll < 0 || m_wake < 0 || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &listen) != 0
        || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake) != 0) {
        Close();
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void HostDoor::Close()
{
    if (m_thread.joinable()) {
        m_stop = true;
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (int* fd : {&m_listen, &m_epoll, &m_wake}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    std::lock_guard hold(m_lock);
    for (const auto& [who, held] : m_held) {
        if (held.fd >= 0)
            ::close(held.fd);
    }
    for (const Arrival& a : m_mail.arrivals) {
        const auto it = m_held.find(a.id);
        if (it != m_held.end() && it->second.inMail)
            ::close(a.fd);
    }
    m_held.clear();
    m_deadlines.clear();
    m_givingWay.clear();
    // What holders did lately outlives hosting again, as their connect charges do: a crowd
    // coming back at once after a restart is still known for what it is.
    m_unplaced = 0;
    m_ownPorts.clear();
    m_room.TakeAll();
    m_mail = {};
    m_posted = false;
    m_acceptAgainMs = -1;
}

void HostDoor::SetCharge(ConnectCharge::Levels levels)
{
    std::lock_guard hold(m_lock);
    m_charge.SetLevels(levels);
}

void HostDoor::SetFull(bool full, const QString& refusal)
{
    std::lock_guard hold(m_lock);
    m_full = full;
    m_fullLine = refusal.toLatin1() + '\r';
}

void HostDoor::SetBanRefusal(const QString& refusal)
{
    std::lock_guard hold(m_lock);
    m_bannedLine = refusal.toLatin1() + '\r';
}

void HostDoor::Ban(const QString& key)
{
    std::lock_guard hold(m_lock);
    m_bans.Ban(key);
}

void HostDoor::BanFlood(const QHostAddress& from)
{
    std::lock_guard hold(m_lock);
    m_bans.Flood(from);
}

bool HostDoor::Banned(const QString& address) const
{
    std::lock_guard hold(m_lock);
    return m_bans.Banned(address);
}

void HostDoor::ForgetBans()
{
    std::lock_guard hold(m_lock);
    m_bans.Clear();
}

void HostDoor::SetVersionRefusal(const QString& refusal)
{
    std::lock_guard hold(m_lock);
    m_versionLine = refusal.toLatin1() + '\r';
}

void HostDoor::Own(quint16 port)
{
    std::lock_guard hold(m_lock);
    m_ownPorts.insert(port);
}

HostDoor::Mail HostDoor::Take(int most, bool& more)
{
    std::lock_guard hold(m_lock);
    Mail mail;
    std::swap(mail.givingWay, m_mail.givingWay);
    std::swap(mail.errors, m_mail.errors);
    std::swap(mail.floods, m_mail.floods);
    size_t k = 0;
    for (; k < m_mail.arrivals.size() && int(mail.arrivals.size()) < most; ++k) {
        Arrival& a = m_mail.arrivals[k];
        const auto it = m_held.find(a.id);
        // One that gave way on its way here was closed by the door already.
        if (it == m_held.end() || !it->second.inMail)
            continue;
        it->second.inMail = false;
        mail.arrivals.push_back(std::move(a));
    }
    m_mail.arrivals.erase(m_mail.arrivals.begin(), m_mail.arrivals.begin() + qsizetype(k));
    more = !m_mail.arrivals.empty();
    m_posted = more;
    return mail;
}

bool HostDoor::Enter(Id who, const QStringList& blocks)
{
    std::lock_guard hold(m_lock);
    const auto it = m_held.find(who);
    if (it == m_held.end() || blocks.isEmpty())
        return false;
    Placed(it->second);
    it->second.blocks = blocks;
    RefreshTerms();
    const qint64 now = Now();
    const WaitingRoom::Entry entry = m_room.Enter(who, blocks, Places(), now, NewcomerOf(blocks, now));
    if (!entry.in) {
        m_held.erase(it);
        return false;
    }
    if (entry.leaving)
        Evict(entry.leaving);
    Deliver();
    return true;
}

void HostDoor::Spoke(Id who)
{
    std::lock_guard hold(m_lock);
    m_room.Progress(who, WaitingRoom::Step::Spoke, Now());
}

void HostDoor::Answered(Id who)
{
    std::lock_guard hold(m_lock);
    m_room.Progress(who, WaitingRoom::Step::Answered, Now());
}

void HostDoor::Leave(Id who, ConnectCharge::Outcome outcome)
{
    std::lock_guard hold(m_lock);
    m_givingWay.erase(who);
    m_room.Leave(who);
    const auto it = m_held.find(who);
    if (it == m_held.end())
        return;
    Placed(it->second);
    if (it->second.charged)
        m_charge.Refund(it->second.blocks, Now(), outcome);
    if (outcome == ConnectCharge::Outcome::Unanswered && !it->second.blocks.isEmpty())
        Ended(it->second.blocks.last(), false, Now());
    m_held.erase(it);
}

int HostDoor::Count() const
{
    std::lock_guard hold(m_lock);
    return m_room.Count();
}

int HostDoor::Unanswered() const
{
    std::lock_guard hold(m_lock);
    return m_room.Count() - m_room.At(WaitingRoom::Step::Answered);
}

int HostDoor::Arriving() const
{
    std::lock_guard hold(m_lock);
    return int(std::count_if(m_mail.arrivals.begin(), m_mail.arrivals.end(), [this](const Arrival& a) {
        const auto it = m_held.find(a.id);
        return it != m_held.end() && it->second.inMail;
    }));
}

bool HostDoor::Admits() const
{
    std::lock_guard hold(m_lock);
    return m_room.Admits(Places(), Now());
}

int HostDoor::HeldBy(const QString& block) const
{
    std::lock_guard hold(m_lock);
    return m_room.HeldBy(block);
}

int HostDoor::GivingWay() const
{
    std::lock_guard hold(m_lock);
    return int(m_givingWay.size());
}

bool HostDoor::Consistent() const
{
    std::lock_guard hold(m_lock);
    if (!m_room.Consistent(Places()))
        return false;
    for (const auto& [deadline, who] : m_deadlines) {
        const auto it = m_held.find(who);
        if (it == m_held.end() || it->second.fd < 0 || !m_room.Contains(who))
            return false;
    }
    return true;
}

int HostDoor::Places() const
{
    return std::max(1, m_terms.places);
}

bool HostDoor::RoomFor(const QStringList& blocks) const
{
    for (qsizetype k = 0; k < blocks.size(); ++k) {
        const size_t level = size_t(std::min<qsizetype>(k, qsizetype(m_terms.perBlock.size()) - 1));
        if (m_room.HeldBy(blocks[k]) >= m_terms.perBlock[level])
            return false;
    }
    return true;
}

void HostDoor::Deliver()
{
    if (m_posted || (m_mail.arrivals.empty() && m_mail.givingWay.empty() && m_mail.errors.empty() && m_mail.floods.empty()))
        return;
    m_posted = true;
    if (m_post)
        m_post();
}

void HostDoor::Run()
{
    ::pthread_setname_np(::pthread_self(), "host door");
    std::vector<epoll_event> events(256);
    while (!m_stop) {
        int timeout;
        {
            std::lock_guard hold(m_lock);
            timeout = NextTimeout(Now());
        }
        const int n = ::epoll_wait(m_epoll, events.data(), int(events.size()), timeout);
        if (m_stop)
            break;
        for (int k = 0; k < n; ++k) {
            const quint64 what = events[size_t(k)].data.u64;
            if (what == kWakeUp) {
                quint64 count = 0;
                [[maybe_unused]] const ssize_t r = ::read(m_wake, &count, sizeof count);
            } else if (what == kListener) {
                AcceptSome(Now());
            } else {
                Readable(what, Now());
            }
        }
        const qint64 now = Now();
        Expire(now);
        {
            std::lock_guard hold(m_lock);
            if (m_acceptAgainMs >= 0 && now >= m_acceptAgainMs) {
                m_acceptAgainMs = -1;
                epoll_event listen{};
                listen.events = EPOLLIN;
                listen.data.u64 = kListener;
                ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &listen);
            }
            // One call for everything this pass brought; the table takes it all at once.
            Deliver();
        }
    }
}

int HostDoor::NextTimeout(qint64 nowMs) const
{
    qint64 next = -1;
    if (!m_deadlines.empty())
        next = m_deadlines.begin()->first;
    if (m_acceptAgainMs >= 0)
        next = next < 0 ? m_acceptAgainMs : std::min(next, m_acceptAgainMs);
    if (next < 0)
        return -1;
    return int(std::clamp<qint64>(next - nowMs, 0, 60000));
}

void HostDoor::AcceptSome(qint64 nowMs)
{
    for (int k = 0; k < kAcceptsPerPass; ++k) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        const int error = errno;
        if (fd >= 0) {
            // The address the connect came from, as the system kept it: a peer that reset its
            // connect before we took it still has one, and is judged by it.
            const bool known = size > 0 && (peer.ss_family == AF_INET || peer.ss_family == AF_INET6);
            const QHostAddress from = known ? Address(peer) : QHostAddress();
            if (from.isNull()) {
                ::close(fd);
                continue;
            }
            Judge(fd, from, known ? PortOf(peer) : 0, nowMs);
            continue;
        }
        if (OnlyThisConnect(error))
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        // No descriptor or memory left: the cause rarely clears at once, so the listener rests
        // and the connects wait in its queue.
        std::lock_guard hold(m_lock);
        RefreshTerms();
        m_mail.errors.push_back(error);
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_listen, nullptr);
        m_acceptAgainMs = nowMs + std::max(1, m_terms.acceptPauseMs);
        return;
    }
}

void HostDoor::Judge(int fd, const QHostAddress& from, quint16 peerPort, qint64 nowMs)
{
    const bool local = FromThisMachine(fd, from);
    std::unique_lock hold(m_lock);
    RefreshTerms();
    const Id who = m_next++;
    if (local && peerPort != 0 && m_ownPorts.remove(peerPort)) {
        // A robot or bridge of the host's: it speaks at once, and the table files it by what it
        // knows of it.
        m_held.emplace(who, Held{-1, {}, nowMs, 0, true, false, true, fd, from, {}});
        ++m_unplaced;
        m_mail.arrivals.push_back({fd, who, true, nowMs, from, {}});
        return;
    }
    // Every descriptor the door took and the table has not let go of counts, placed or not.
    const bool full = m_room.Count() + int(m_givingWay.size()) + m_unplaced >= Places() + kGivingWayAtMost;
    const QStringList blocks = AddressKey::Blocks(from);
    // Charged before its places are looked at: every connect of an address counts, also those
    // its full share of places turns away.
    if (full || !m_charge.Take(blocks, nowMs) || !RoomFor(blocks)) {
        hold.unlock();
        ::close(fd);
        return;
    }
    const bool banned = m_bans.Banned(from);
    if (banned || m_full) {
        const QByteArray line = banned ? m_bannedLine : m_fullLine;
        // A full table answered here costs the table nothing: a player trying again is given
        // its connect back, within what its blocks may get back.
        if (!banned)
            m_charge.Refund(blocks, nowMs, ConnectCharge::Outcome::Answered);
        hold.unlock();
        AnswerAndClose(fd, line);
        return;
    }
    const WaitingRoom::Entry entry = m_room.Enter(who, blocks, Places(), nowMs, NewcomerOf(blocks, nowMs));
    if (!entry.in) {
        hold.unlock();
        ::close(fd);
        return;
    }
    if (entry.leaving)
        Evict(entry.leaving);
    const qint64 deadline = nowMs + std::max(1, m_terms.deadlineMs);
    m_held.emplace(who, Held{fd, blocks, nowMs, deadline, false, true, false, -1, from, {}});
    m_deadlines.emplace(deadline, who);
    epoll_event ready{};
    ready.events = EPOLLIN | EPOLLRDHUP;
    ready.data.u64 = who;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ready);
}

void HostDoor::AnswerAndClose(int fd, const QByteArray& line)
{
    // What the peer sent is read first: closing with it unread would reset the connection, and
    // the reset can overtake the answer.
    char sink[4096];
    for (int k = 0; k < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++k) {
    }
    [[maybe_unused]] const ssize_t n = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void HostDoor::Readable(Id who, qint64 nowMs)
{
    std::unique_lock hold(m_lock);
    const auto it = m_held.find(who);
    if (it == m_held.end() || it->second.fd < 0)
        return;
    Held& held = it->second;
    // Never more than one past the bound: past it, the verdict is in whatever follows.
    bool gone = false;
    char buffer[FirstLine::MaxBytes + 1];
    while (held.early.size() <= FirstLine::MaxBytes) {
        const ssize_t n = ::recv(held.fd, buffer, size_t(FirstLine::MaxBytes + 1 - held.early.size()), MSG_DONTWAIT);
        if (n > 0) {
            held.early.append(buffer, n);
            continue;
        }
        gone = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        break;
    }
    const FirstLine::Verdict verdict = FirstLine::Judge(held.early);
    if (verdict == FirstLine::Verdict::Hand) {
        // An identification: the table reads it from here, the door's bytes first.
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, held.fd, nullptr);
        m_deadlines.erase({held.deadlineMs, who});
        m_room.Progress(who, WaitingRoom::Step::Spoke, nowMs);
        m_mail.arrivals.push_back({held.fd, who, false, held.takenMs, held.from, std::move(held.early)});
        held.early = {};
        held.transitFd = held.fd;
        held.fd = -1;
        held.inMail = true;
        return;
    }
    if (verdict == FirstLine::Verdict::Refuse) {
        CloseHeld(who, m_versionLine);
        return;
    }
    // A flood: banned here and now, so its next connect is refused however busy the table is;
    // the table only tells the host.
    if (verdict == FirstLine::Verdict::Flood) {
        m_bans.Flood(held.from);
        m_mail.floods.push_back(held.from);
    }
    // Closed without a word, or gone without a whole line: its connect stays charged.
    if (verdict != FirstLine::Verdict::Wait || gone)
        CloseHeld(who);
}

void HostDoor::Expire(qint64 nowMs)
{
    std::lock_guard hold(m_lock);
    while (!m_deadlines.empty() && m_deadlines.begin()->first <= nowMs) {
        const Id who = m_deadlines.begin()->second;
        m_deadlines.erase(m_deadlines.begin());
        CloseHeld(who);
    }
}

WaitingRoom::Newcomer HostDoor::NewcomerOf(const QStringList& blocks, qint64 nowMs)
{
    const qint64 remembered = std::max<qint64>(m_terms.graceMs, m_terms.deadlineMs);
    if (m_ends.size() > m_sweepEndsAbove) {
        for (auto it = m_ends.begin(); it != m_ends.end();)
            it = nowMs - std::max(it->pushedOutMs, it->endedMs) >= remembered ? m_ends.erase(it) : std::next(it);
        // Not again before it has doubled: a crowd that ended within one deadline stays kept.
        m_sweepEndsAbove = std::max<qsizetype>(4096, 2 * m_ends.size());
    }
    const auto it = m_ends.constFind(blocks.last());
    if (it == m_ends.cend())
        return WaitingRoom::Newcomer::Fresh;
    if (it->pushedOutMs > 0 && nowMs - it->pushedOutMs < m_terms.graceMs)
        return WaitingRoom::Newcomer::PushedOut;
    return it->endedMs > 0 && nowMs - it->endedMs < remembered ? WaitingRoom::Newcomer::Returning
                                                               : WaitingRoom::Newcomer::Fresh;
}

void HostDoor::Ended(const QString& holder, bool pushedOut, qint64 nowMs)
{
    Ends& ends = m_ends[holder];
    // Never 0, which stands for never.
    const qint64 at = std::max<qint64>(1, nowMs);
    ends.endedMs = at;
    if (pushedOut)
        ends.pushedOutMs = at;
}

void HostDoor::Evict(Id who)
{
    const auto it = m_held.find(who);
    if (it == m_held.end())
        return;
    if (!it->second.blocks.isEmpty())
        Ended(it->second.blocks.last(), true, Now());
    if (it->second.fd >= 0) {
        CloseHeld(who);
        return;
    }
    if (it->second.inMail) {
        // Still on its way: the table never sees it (Take passes over it).
        ::close(it->second.transitFd);
        m_room.Leave(who);
        Placed(it->second);
        m_held.erase(it);
        return;
    }
    // The table has it: it lets go, and tells us (Leave).
    m_givingWay.insert(who);
    m_mail.givingWay.push_back(who);
}

void HostDoor::Placed(Held& held)
{
    if (held.unplaced) {
        held.unplaced = false;
        --m_unplaced;
    }
}

void HostDoor::CloseHeld(Id who, const QByteArray& answer)
{
    const auto it = m_held.find(who);
    if (it == m_held.end())
        return;
    // Closing the only descriptor also takes it out of the epoll set.
    if (it->second.fd >= 0) {
        m_deadlines.erase({it->second.deadlineMs, who});
        if (answer.isEmpty())
            ::close(it->second.fd);
        else
            AnswerAndClose(it->second.fd, answer);
    }
    if (!it->second.blocks.isEmpty())
        Ended(it->second.blocks.last(), false, Now());
    m_room.Leave(who);
    m_held.erase(it);
}
