#include <QCoreApplication>
#include <algorithm>
#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "protocol/LineCodec.h"
#include "protocol/PlixSocket.h"
#include "support/FakePlatform.h"
#include "support/Streamer.h"
#include "support/Waiting.h"

namespace {

using testsupport::kStreamWait;
using testsupport::kWait;
using testsupport::RunUntil;

bool WaitFor(QSignalSpy& spy, int count = 1)
{
    while (spy.count() < count) {
        if (!spy.wait(kWait))
            return false;
    }
    return true;
}

// Everything a raw peer receives until the other end closes (or nothing more comes).
QByteArray ReadUntilClosed(QTcpSocket& peer)
{
    QSignalSpy closed(&peer, &QTcpSocket::disconnected);
    QByteArray all;
    while (peer.state() == QAbstractSocket::ConnectedState && closed.count() == 0) {
        all += peer.readAll();
        if (!closed.wait(kWait))
            break;
    }
    return all + peer.readAll();
}

// Reads whole lines from a raw peer until count have arrived.
QList<QByteArray> ReadLines(QTcpSocket& peer, int count)
{
    QByteArray buffer;
    QList<QByteArray> lines;
    QSignalSpy ready(&peer, &QTcpSocket::readyRead);
    while (true) {
        buffer += peer.readAll();
        qsizetype cr;
        while ((cr = buffer.indexOf('\r')) >= 0) {
            lines << buffer.left(cr);
            buffer.remove(0, cr + 1);
        }
        if (lines.size() >= count || !ready.wait(kWait))
            return lines;
    }
}

// A listener on 127.0.0.1 that hands each accepted connection over as a PlixSocket.
class Listener : public QTcpServer
{
public:
    Listener() { listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    std::vector<QPointer<PlixSocket>> accepted;
    // Told of each connection before its first event.
    std::function<void(PlixSocket*)> adopted;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // QTcpServer announces newConnection itself once this returns.
        accepted.emplace_back(new PlixSocket(descriptor, this));
        if (adopted)
            adopted(accepted.back());
    }
};

// A raw peer and the PlixSocket the listener made for it.
struct Accepted
{
    std::unique_ptr<QTcpSocket> peer;
    QPointer<PlixSocket> plix;
};

Accepted AcceptRaw(Listener& listener)
{
    Accepted a;
    QSignalSpy spy(&listener, &QTcpServer::newConnection);
    a.peer = std::make_unique<QTcpSocket>();
    a.peer->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), listener.serverPort());
    if (WaitFor(spy))
        a.plix = listener.accepted.back();
    return a;
}

// A PlixSocket connecting out to a raw QTcpServer on 127.0.0.1.
struct Outgoing
{
    QTcpServer server;
    std::unique_ptr<PlixSocket> plix = std::make_unique<PlixSocket>();
    QTcpSocket* peer = nullptr;

    bool Open()
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        return Reconnect();
    }
    bool Reconnect()
    {
        QSignalSpy made(plix.get(), &PlixSocket::ZNKConnected);
        QSignalSpy incoming(&server, &QTcpServer::newConnection);
        plix->SetAddress(QStringLiteral("127.0.0.1"));
        plix->SetPort(server.serverPort());
        plix->Connect();
        if (!WaitFor(made) || !WaitFor(incoming))
            return false;
        peer = server.nextPendingConnection();
        return peer != nullptr;
    }
};

class CountingSocket : public PlixSocket
{
public:
    using PlixSocket::PlixSocket;
    int writes = 0;

protected:
    void WriteBytes(const QByteArray& bytes) override
    {
        ++writes;
        PlixSocket::WriteBytes(bytes);
    }
};

} // namespace

TEST(PlixSocket, MoreThanTheBoundWithoutAReturnIsAFlood)
{
    const qsizetype bound = LineSplitter::FloodLimit;
    Listener listener;
    Accepted a = AcceptRaw(listener);
    ASSERT_TRUE(a.plix);
    QSignalSpy flood(a.plix.data(), &PlixSocket::ErrFlood);
    QSignalSpy lost(a.plix.data(), &PlixSocket::Disconnected);
    QSignalSpy ready(a.plix->Socket(), &QTcpSocket::readyRead);

    a.peer->write(QByteArray(bound, 'z'));
    while (a.plix->BytesAvailable() < bound)
        ASSERT_TRUE(ready.wait(kWait));
    EXPECT_EQ(flood.count(), 0);
    EXPECT_TRUE(a.plix->IsConnected());

    a.peer->write("z");
    ASSERT_TRUE(WaitFor(flood));
    ASSERT_TRUE(WaitFor(lost));
    EXPECT_FALSE(a.plix->Busy());
    ReadUntilClosed(*a.peer);
    EXPECT_EQ(a.peer->state(), QAbstractSocket::UnconnectedState);
}

TEST(PlixSocket, AStrayClearLineClosesTheConnection)
{
    LineCodec sender;
    const QByteArray good = sender.Roll(QStringLiteral("|Chat|one"));
    const QByteArray next = sender.Roll(QStringLiteral("|Chat|two"));
    const struct
    {
        const char* why;
        QByteArray bytes;
        QStringList before;   // commands taken before the close
    } cases[] = {
        {"a clear |Chat| line", "|Chat|hello\r" + next + '\r', {}},
        {"a line ended by CR LF", good + "\r\n" + next + '\r', {"one"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Listener listener;
        Accepted a = AcceptRaw(listener);
        ASSERT_TRUE(a.plix);
        QStringList taken;
        QObject::connect(a.plix.data(), &PlixSocket::CmdReceived,
                         [&](const QString&, const QString& data) { taken << data; });
        QSignalSpy lost(a.plix.data(), &PlixSocket::Disconnected);
        a.peer->write(c.bytes);
        ASSERT_TRUE(WaitFor(lost));
        EXPECT_EQ(taken, c.before);
        EXPECT_TRUE(a.plix->Busy());   // deaf until the connection is made again
    }
}

TEST(PlixSocket, ClearErrorAndOlderIdentificationLinesArePassedUp)
{
    Listener listener;
    Accepted a = AcceptRaw(listener);
    ASSERT_TRUE(a.plix);
    QStringList events;
    QObject::connect(a.plix.data(), &PlixSocket::ErrReceived,
                     [&](const QString& t) { events << QStringLiteral("err:") + t; });
    QObject::connect(a.plix.data(), &PlixSocket::CmdReceived,
                     [&](const QString& c, const QString& d) { events << c + QStringLiteral("=") + d; });
    QSignalSpy cmds(a.plix.data(), &PlixSocket::CmdReceived);
    a.peer->write("Err:\rErr:*Banned by Host\rErr:x:y\rznk20B7C\r|Usr2|Bob\r|Usr2|\r");
    ASSERT_TRUE(WaitFor(cmds, 2));
    EXPECT_EQ(events, (QStringList{"err:", "err:*Banned by Host", "err:x", "err:Cod",
                                   "|Usr2|=Bob", "|Usr2|="}));
    EXPECT_TRUE(a.plix->IsConnected());
}

TEST(PlixSocket, SendKillWritesTheClearRefusalAndClosesAfterIt)
{
    Listener listener;
    Accepted a = AcceptRaw(listener);
    ASSERT_TRUE(a.plix);
    QSignalSpy made(a.plix.data(), &PlixSocket::ZNKConnected);
    ASSERT_TRUE(WaitFor(made));
    QSignalSpy lost(a.plix.data(), &PlixSocket::Disconnected);
    a.plix->SendKill(QStringLiteral("Err:*Game Full"));
    EXPECT_TRUE(a.plix->Kill());
    EXPECT_EQ(ReadUntilClosed(*a.peer), QByteArray("Err:*Game Full\r"));
    EXPECT_TRUE(WaitFor(lost));
}

TEST(PlixSocket, SendKillDropsWhatArrivesAfterIt)
{
    Outgoing o;
    ASSERT_TRUE(o.Open());
    QSignalSpy cmds(o.plix.get(), &PlixSocket::CmdReceived);
    LineCodec host;
    o.peer->write(host.Roll(QStringLiteral("|Chat|too late")) + '\r');
    o.peer->flush();
    o.plix->SendKill(QStringLiteral("|Chat|bye"));
    const QByteArray got = ReadUntilClosed(*o.peer);
    LineCodec reader;
    EXPECT_EQ(reader.Unroll(got.chopped(1)).text, QStringLiteral("|Chat|bye"));
    EXPECT_EQ(cmds.count(), 0);
}

TEST(PlixSocket, ASendKillThatCannotBeWrittenStillCloses)
{
    FakePlatform platform;
    Listener listener;
    Accepted a = AcceptRaw(listener);
    ASSERT_TRUE(a.plix);
    QSignalSpy made(a.plix.data(), &PlixSocket::ZNKConnected);
    ASSERT_TRUE(WaitFor(made));
    QSignalSpy lost(a.plix.data(), &PlixSocket::Disconnected);
    a.plix->SendKill(QStringLiteral("Err:*two\rlines"));
    EXPECT_EQ(ReadUntilClosed(*a.peer), QByteArray());
    EXPECT_TRUE(WaitFor(lost));
    EXPECT_EQ(platform.beeps, 1);
}

TEST(PlixSocket, OneSendIsOneWriteWithConsecutiveNumbers)
{
    FakePlatform platform;
    QTcpServer server;
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    CountingSocket plix;
    plix.Codec().SetStartSource([] { return 98; });
    QSignalSpy made(&plix, &PlixSocket::ZNKConnected);
    QSignalSpy incoming(&server, &QTcpServer::newConnection);
    plix.SetAddress(QStringLiteral("127.0.0.1"));
    plix.SetPort(server.serverPort());
    plix.Connect();
    ASSERT_TRUE(WaitFor(made));
    ASSERT_TRUE(WaitFor(incoming));
    QTcpSocket* peer = server.nextPendingConnection();

    plix.Send(QStringLiteral("|Chat|a\r|Chat|") + QChar(0x20AC) + QStringLiteral("\r|Chat|b\r|Chat|c"));
    EXPECT_EQ(plix.writes, 1);
    EXPECT_EQ(platform.beeps, 1);   // the segment that cannot be sent; the others go

    const QList<QByteArray> lines = ReadLines(*peer, 3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].mid(4, 2), QByteArray("8B"));
    EXPECT_EQ(lines[1].mid(4, 2), QByteArray("09"));
    EXPECT_EQ(lines[2].mid(4, 2), QByteArray("10"));
    LineCodec reader;
    EXPECT_EQ(reader.Unroll(lines[0]).text, QStringLiteral("|Chat|a"));
    EXPECT_EQ(reader.Unroll(lines[1]).text, QStringLiteral("|Chat|b"));
    EXPECT_EQ(reader.Unroll(lines[2]).text, QStringLiteral("|Chat|c"));
}

// Whether the kernel holds bytes for this descriptor, waiting up to ms without running the loop.
bool KernelHasBytes(qintptr fd, int ms)
{
    pollfd p{int(fd), POLLIN, 0};
    return ::poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
}

TEST(PlixSocket, ALineLeavesInTheCallThatSendsIt)
{
    // Sends of every kind of connection: the one outgoing and the one accepted by a listener.
    Outgoing o;
    ASSERT_TRUE(o.Open());
    Listener listener;
    Accepted a = AcceptRaw(listener);
    ASSERT_TRUE(a.plix);
    ASSERT_TRUE(a.peer->waitForConnected(kWait));
    const struct
    {
        const char* why;
        PlixSocket* from;
        QTcpSocket* to;
    } cases[] = {{"outgoing", o.plix.get(), o.peer}, {"accepted", a.plix.data(), a.peer.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        c.from->Send(QStringLiteral("|Chat|now"));
        // The event loop does not run here: the bytes are with the peer's kernel or nowhere.
        EXPECT_EQ(c.from->BytesLeftToSend(), 0);
        EXPECT_TRUE(KernelHasBytes(c.to->socketDescriptor(), 2000));
    }
}

namespace {

// A sender that keeps every write it makes, and counts the ones the kernel took only in part.
class RecordingSocket : public PlixSocket
{
public:
    using PlixSocket::PlixSocket;
    QByteArray written;
    int partial = 0;

protected:
    void WriteBytes(const QByteArray& bytes) override
    {
        const qint64 before = BytesLeftToSend();
        written += bytes;
        PlixSocket::WriteBytes(bytes);
        const qint64 left = BytesLeftToSend() - before;
        if (before == 0 && left > 0 && left < bytes.size())
            ++partial;
    }
};

// Everything the kernel holds for a reader, taken without waiting.
void TakeWaiting(int fd, QByteArray& into)
{
    char chunk[16384];
    ssize_t n;
    while ((n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
        into.append(chunk, n);
}

bool KernelTakesMore(qintptr fd)
{
    pollfd p{int(fd), POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
}

// Bytes the kernel holds for the sender that the reader's kernel has not yet acknowledged.
int KernelUnsent(qintptr fd)
{
    int n = -1;
    return ::ioctl(int(fd), SIOCOUTQ, &n) == 0 ? n : -1;
}

// Where two streams of lines part, or empty when they are the same.
std::string FirstDifference(const QByteArray& got, const QByteArray& sent)
{
    const QList<QByteArray> a = got.split('\r');
    const QList<QByteArray> b = sent.split('\r');
    for (qsizetype k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (a[k] != b[k])
            return "line " + std::to_string(k) + " of " + std::to_string(b.size() - 1) + " differs: " +
                   std::to_string(a[k].size()) + " bytes for " + std::to_string(b[k].size());
    }
    if (a.size() != b.size())
        return std::to_string(a.size() - 1) + " lines for " + std::to_string(b.size() - 1);
    return {};
}

} // namespace

TEST(PlixSocket, LinesTheKernelTakesInPartArriveWholeOnceAndInOrder)
{
    // Kernel buffers of a few KB at both ends, the reader's set before it connects so its window
    // is small from the start: a long line fills them part way through.
    const int small = 4096;
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    socklen_t len = sizeof at;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&at), &len);
    const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
    ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_EQ(::connect(reader, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    const int accepted = ::accept(listening, nullptr, nullptr);
    ::close(listening);
    ASSERT_GE(accepted, 0);
    ::setsockopt(accepted, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    RecordingSocket sender(accepted, nullptr);
    QSignalSpy made(&sender, &PlixSocket::ZNKConnected);
    ASSERT_TRUE(WaitFor(made));
    const qintptr fd = sender.Socket()->socketDescriptor();

    // Lines numbered in order, of lengths from a few bytes to the longest a line may be.
    const int lengths[] = {LineCodec::MaxText - 16, 5, 900, 2500, 40, 1700, LineCodec::MaxText / 2, 300};
    int next = 0;
    const auto sendOne = [&] {
        const int length = lengths[next % std::size(lengths)];
        sender.Send(QStringLiteral("|Chat|%1 ").arg(next) + QString(length, QChar(u'a' + next % 26)));
        ++next;
    };
    QByteArray received;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // The reader pauses: lines until the kernel takes no more, and some after.
        const int start = next;
        while (sender.BytesLeftToSend() == 0) {
            ASSERT_LT(next - start, 1000) << "the kernel's buffers never filled";
            sendOne();
        }
        for (int k = 0; k < 3; ++k)
            sendOne();
        // The reader takes what has come, the event loop held still: the sender's kernel makes
        // room while its socket still holds what waited.
        const QDeadlineTimer deadline(kWait);
        while (!KernelTakesMore(fd)) {
            ASSERT_FALSE(deadline.hasExpired()) << "the sender's kernel never made room";
            pollfd p{reader, POLLIN, 0};
            ::poll(&p, 1, 10);
            TakeWaiting(reader, received);
        }
        // These lines come while older ones wait in the socket and the kernel has room.
        ASSERT_GT(sender.BytesLeftToSend(), 0);
        for (int k = 0; k < 4; ++k)
            sendOne();
        // The loop runs again: the rest leaves the socket, and the reader takes all of it.
        ASSERT_TRUE(RunUntil([&] {
            const bool out = sender.BytesLeftToSend() == 0 && KernelUnsent(fd) == 0;
            TakeWaiting(reader, received);
            return out;
        }));
        ASSERT_EQ(FirstDifference(received, sender.written), "");
    }
    ::close(reader);
    // Without a send the kernel took in part, the rounds proved nothing of the rest's way.
    EXPECT_GT(sender.partial, 0);
}

TEST(PlixSocket, ABurstIsTakenABoundedNumberOfLinesAPass)
{
    Outgoing o;
    ASSERT_TRUE(o.Open());
    LineCodec host;
    QByteArray burst;
    const int n = 3 * LineSplitter::LinesPerPass + 5;
    for (int k = 0; k < n; ++k)
        burst += host.Roll(QStringLiteral("|Chat|") + QString::number(k)) + '\r';
    int taken = 0;
    int takenWhenOthersRan = -1;
    QObject::connect(o.plix.get(), &PlixSocket::CmdReceived, [&](const QString&, const QString&) {
        if (++taken == 1) {
            // Whatever else waits for the loop, queued while the first line is handled.
            QMetaObject::invokeMethod(o.plix.get(), [&] { takenWhenOthersRan = taken; }, Qt::QueuedConnection);
        }
    });
    QSignalSpy cmds(o.plix.get(), &PlixSocket::CmdReceived);
    o.peer->write(burst);
    o.peer->flush();
    ASSERT_TRUE(WaitFor(cmds, n));
    RunUntil([&] { return takenWhenOthersRan >= 0; });
    // The others had their turn after the first pass, not after the whole burst; nothing is lost.
    EXPECT_GE(takenWhenOthersRan, 1);
    EXPECT_LE(takenWhenOthersRan, LineSplitter::LinesPerPass);
    EXPECT_EQ(cmds.count(), n);
    EXPECT_EQ(cmds.last().at(1).toString(), QString::number(n - 1));
}

TEST(PlixSocket, AFastSenderIsSlowedByTheWindowAndEveryLineArrivesInOrder)
{
    Listener listener;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(listener.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QSignalSpy accepted(&listener, &QTcpServer::newConnection);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(WaitFor(accepted));
    QPointer<PlixSocket> plix = listener.accepted.back();

    // Far more than the kernel's buffers of both ends hold, so most of it must wait for the reader.
    LineCodec sender;
    QByteArray stream;
    int n = 0;
    while (stream.size() < 24 * 1024 * 1024)
        stream += sender.Roll(QStringLiteral("|Chat|%1 of a stream that does not stop").arg(n++)) + '\r';

    int next = 0;
    bool inOrder = true;
    qint64 held = 0;
    QObject::connect(plix, &PlixSocket::CmdReceived, [&](const QString&, const QString& data) {
        inOrder = inOrder && data.section(u' ', 0, 0).toInt() == next;
        ++next;
        held = std::max(held, plix->BytesAvailable());
    });
    {
        Streamer streamer(fd, stream, true);
        EXPECT_TRUE(RunUntil([&] { return next == n || !plix; }, kStreamWait)) << next << " of " << n;
        EXPECT_TRUE(RunUntil([&] { return streamer.Done(); }));
        EXPECT_EQ(streamer.Sent(), stream.size());
    }
    ::close(fd);
    EXPECT_EQ(next, n);
    EXPECT_TRUE(inOrder);
    EXPECT_LE(held, LineSplitter::MaxHeld);
    EXPECT_GT(held, 0);
}

TEST(PlixSocket, AReconnectStartsAFreshNumbering)
{
    Outgoing o;
    ASSERT_TRUE(o.Open());
    o.plix->Send(QStringLiteral("|Chat|1\r|Chat|2\r|Chat|3"));
    ASSERT_EQ(ReadLines(*o.peer, 3).size(), 3);
    LineCodec host;
    host.SetStartSource([] { return 4; });
    o.peer->write(host.Roll(QStringLiteral("|Chat|*Connected")) + '\r');
    QSignalSpy cmds(o.plix.get(), &PlixSocket::CmdReceived);
    ASSERT_TRUE(WaitFor(cmds));
    o.plix->SeedLink(QStringLiteral("0102030405"));
    EXPECT_EQ(o.plix->NextHash(), 5);
    EXPECT_EQ(o.plix->HashType(), QStringLiteral("B"));

    QSignalSpy lost(o.plix.get(), &PlixSocket::Disconnected);
    o.plix->Disconnect();
    ASSERT_TRUE(WaitFor(lost));
    ASSERT_TRUE(o.Reconnect());
    EXPECT_EQ(o.plix->LastHash(), -1);
    EXPECT_EQ(o.plix->NextHash(), -1);
    EXPECT_TRUE(o.plix->HashType().isEmpty());
    EXPECT_FALSE(o.plix->Seeded());

    o.plix->Send(QStringLiteral("|Usr2|Fay"));
    const QList<QByteArray> lines = ReadLines(*o.peer, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].at(5), 'B');
    LineCodec fresh;
    EXPECT_EQ(fresh.Unroll(lines[0]).text, QStringLiteral("|Usr2|Fay"));
}

TEST(PlixSocket, DisconnectedArrivesFromTheEventLoopNeverFromDisconnect)
{
    Outgoing o;
    ASSERT_TRUE(o.Open());
    bool inHandler = false;
    bool nested = false;
    int reports = 0;
    QObject::connect(o.plix.get(), &PlixSocket::CmdReceived, [&] {
        inHandler = true;
        o.plix->Disconnect();
        inHandler = false;
    });
    QObject::connect(o.plix.get(), &PlixSocket::Disconnected, [&] {
        nested = nested || inHandler;
        ++reports;
    });
    QSignalSpy lost(o.plix.get(), &PlixSocket::Disconnected);
    LineCodec host;
    o.peer->write(host.Roll(QStringLiteral("|Chat|leave")) + '\r' +
                  host.Roll(QStringLiteral("|Chat|ignored")) + '\r');
    ASSERT_TRUE(WaitFor(lost));
    EXPECT_FALSE(nested);
    EXPECT_EQ(o.plix->LastErrorCode(), 102);

    // Straight from code as well: nothing before the loop runs.
    ASSERT_TRUE(o.Reconnect());
    o.plix->Disconnect();
    EXPECT_EQ(reports, 1);
    ASSERT_TRUE(WaitFor(lost, 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(reports, 2);
}

TEST(PlixSocket, ThePeersCloseIsReportedAndCloseReportsNothing)
{
    Outgoing o;
    ASSERT_TRUE(o.Open());
    QSignalSpy lost(o.plix.get(), &PlixSocket::Disconnected);
    o.peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor(lost));
    EXPECT_EQ(o.plix->LastErrorCode(), 102);

    ASSERT_TRUE(o.Reconnect());
    QSignalSpy peerGone(o.peer, &QTcpSocket::disconnected);
    o.plix->Close();
    ASSERT_TRUE(WaitFor(peerGone));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(lost.count(), 1);
}

TEST(PlixSocket, AFailedConnectIsReportedAsALoss)
{
    QTcpServer server;
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    const quint16 port = server.serverPort();
    server.close();   // nobody listens there now
    PlixSocket plix;
    QSignalSpy lost(&plix, &PlixSocket::Disconnected);
    QSignalSpy made(&plix, &PlixSocket::ZNKConnected);
    plix.SetAddress(QStringLiteral("127.0.0.1"));
    plix.SetPort(port);
    plix.Connect();
    ASSERT_TRUE(WaitFor(lost));
    EXPECT_EQ(made.count(), 0);
    // Refused: no host there, not a host that dropped us.
    EXPECT_EQ(plix.LastErrorCode(), 103);
}

TEST(PlixSocket, EveryConnectionSendsWithoutDelay)
{
    Listener listener;
    PlixSocket client;
    QSignalSpy made(&client, &PlixSocket::ZNKConnected);
    QSignalSpy incoming(&listener, &QTcpServer::newConnection);
    client.SetAddress(QStringLiteral("127.0.0.1"));
    client.SetPort(listener.serverPort());
    client.Connect();
    ASSERT_TRUE(WaitFor(made));
    ASSERT_TRUE(WaitFor(incoming));
    EXPECT_EQ(client.Socket()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    EXPECT_EQ(listener.accepted.back()->Socket()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

TEST(PlixSocket, AnIPv4PeerOfADualStackListenerIsReportedDotted)
{
    // A dual-stack socket bound to the loopback only, as a listener on "any" would see peers.
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int off = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 at{};
    at.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &at.sin6_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    QTcpServer server;
    ASSERT_TRUE(server.setSocketDescriptor(fd));

    QSignalSpy incoming(&server, &QTcpServer::newConnection);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), server.serverPort());
    ASSERT_TRUE(WaitFor(incoming));
    QTcpSocket* raw = server.nextPendingConnection();
    ASSERT_TRUE(raw->peerAddress().toString().startsWith(QLatin1String("::ffff:")));

    PlixSocket plix(raw, nullptr);
    QSignalSpy made(&plix, &PlixSocket::ZNKConnected);
    ASSERT_TRUE(WaitFor(made));
    EXPECT_EQ(plix.RemoteAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(plix.LocalAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(plix.Address(), QStringLiteral("127.0.0.1"));
}

TEST(PlixSocket, ADataEventDuringAHandlerIsFoldedIntoTheRunningOne)
{
    Outgoing o;
    ASSERT_TRUE(o.Open());
    LineCodec host;
    QStringList events;
    QObject::connect(o.plix.get(), &PlixSocket::CmdReceived, [&](const QString&, const QString& d) {
        events << QStringLiteral("begin ") + d;
        if (d == QStringLiteral("1")) {
            // Let the loop run while the second line arrives.
            QSignalSpy ready(o.plix->Socket(), &QTcpSocket::readyRead);
            o.peer->write(host.Roll(QStringLiteral("|Chat|2")) + '\r');
            o.peer->flush();
            ready.wait(kWait);
        }
        events << QStringLiteral("end ") + d;
    });
    QSignalSpy cmds(o.plix.get(), &PlixSocket::CmdReceived);
    o.peer->write(host.Roll(QStringLiteral("|Chat|1")) + '\r');
    ASSERT_TRUE(WaitFor(cmds, 2));
    EXPECT_EQ(events, (QStringList{"begin 1", "end 1", "begin 2", "end 2"}));
}

TEST(PlixSocket, TwoLinkEndsSeedAndStayInStep)
{
    // The direct join over a real connection: hello, the host's answer, the stamp, then
    // a seeded conversation in both directions.
    Listener listener;
    PlixSocket player;
    QPointer<PlixSocket> host;
    QStringList hostEvents;
    const QString stamp = QStringLiteral("1231235959");
    int echoes = 0;
    const int rounds = 120;

    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        host = listener.accepted.back();
        QObject::connect(host.data(), &PlixSocket::HashReceived,
                         [&](const QString& l) { hostEvents << QStringLiteral("letter ") + l; });
        QObject::connect(host.data(), &PlixSocket::CmdReceived, [&](const QString& c, const QString& d) {
            hostEvents << c;
            if (c == QStringLiteral("|Usr2|")) {
                host->Send(QStringLiteral("|Chat|*Connected"));
            } else if (c == QStringLiteral("|Usr3|")) {
                host->SeedLink(d.section(u'|', 1, 1));
                host->Send(QStringLiteral("|Chat|") + QChar(0xE9) + QStringLiteral("0"));
            } else {
                host->Send(c + d + QStringLiteral("!"));
            }
        });
    });
    QObject::connect(&player, &PlixSocket::ZNKConnected,
                     [&] { player.Send(QStringLiteral("|Usr2|Gus")); });
    QObject::connect(&player, &PlixSocket::HashReceived, [&](const QString& letter) {
        EXPECT_EQ(letter, QStringLiteral("B"));
        player.Send(QStringLiteral("|Usr3|Gus|") + stamp + QStringLiteral("|27||"));
        player.SeedLink(stamp);
    });
    QObject::connect(&player, &PlixSocket::CmdReceived, [&](const QString&, const QString& d) {
        if (d == QStringLiteral("*Connected"))
            return;
        ++echoes;
        if (echoes >= rounds) {
            player.SendKill(QStringLiteral("Err:done"));   // ends the test through the host
            return;
        }
        player.Send(QStringLiteral("|Chat|") + QString::number(echoes) + QChar(0xC0 + echoes % 64));
    });
    QSignalSpy hostDone(&listener, &QTcpServer::newConnection);
    player.SetAddress(QStringLiteral("127.0.0.1"));
    player.SetPort(listener.serverPort());
    player.Connect();
    ASSERT_TRUE(WaitFor(hostDone));
    QSignalSpy lost(&player, &PlixSocket::Disconnected);
    ASSERT_TRUE(WaitFor(lost));
    EXPECT_EQ(echoes, rounds);
    EXPECT_TRUE(player.Seeded());
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Seeded());
    ASSERT_GE(hostEvents.size(), 3);
    EXPECT_EQ(hostEvents.mid(0, 3), (QStringList{"letter B", "|Usr2|", "|Usr3|"}));
    EXPECT_EQ(hostEvents.count(QStringLiteral("|Chat|")), rounds - 1);
}

#ifdef __GLIBC__
namespace {

// What the main thread's heap holds allocated: the sockets and their buffers are allocated there.
qint64 HeapInUse()
{
    const struct mallinfo2 m = ::mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

} // namespace

TEST(PlixSocket, AConnectionGoneQuietAfterABurstKeepsNoReadBuffer)
{
    // A crowd of connections, each sent a burst and then nothing: what the crowd holds after, over
    // what it held before, is what each of them keeps for as long as it stays quiet. A socket
    // keeping the buffer it read into would hold 16 KB each, 8 MB in all.
    const int crowd = 500;
    const int linesEach = 24;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < rlim_t(4 * crowd) && files.rlim_max >= rlim_t(4 * crowd)) {
        files.rlim_cur = rlim_t(4 * crowd);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    Listener listener;
    int connected = 0;
    int taken = 0;
    listener.adopted = [&](PlixSocket* plix) {
        QObject::connect(plix, &PlixSocket::ZNKConnected, [&] { ++connected; });
        QObject::connect(plix, &PlixSocket::CmdReceived, [&] { ++taken; });
    };
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(listener.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> peers;
    for (int k = 0; k < crowd; ++k) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0) << k;
        peers.push_back(fd);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << k;
        ASSERT_TRUE(RunUntil([&] { return connected == k + 1; })) << k;
    }
    const qint64 before = HeapInUse();

    for (int fd : peers) {
        LineCodec peer;
        QByteArray burst;
        for (int k = 0; k < linesEach; ++k)
            burst += peer.Roll(QStringLiteral("|Chat|%1 of a burst of chat").arg(k)) + '\r';
        ASSERT_EQ(::send(fd, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL), burst.size());
    }
    ASSERT_TRUE(RunUntil([&] { return taken == crowd * linesEach; }, kStreamWait));
    const qint64 kept = (HeapInUse() - before) / crowd;

    for (int fd : peers)
        ::close(fd);
    // About 2 KB each without the read buffer (the lines' own leftovers), about 18 KB with it.
    EXPECT_LT(kept, 8 * 1024);
}
#endif
