#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <sys/socket.h>

#include "LobbyHarness.h"
#include "LobbyPeer.h"
#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"
#include "protocol/cServer.h"
#include "protocol/pSocket.h"
#include "support/Streamer.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// The stand-in lobby on a thread of its own, as a lobby on another machine: it reads and fans
// out at its own pace, however slowly the program here handles what it is sent.
class LobbyThread
{
public:
    LobbyThread()
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                server = new LobbyServer;
                server->listen(QHostAddress::LocalHost, 0);
                port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~LobbyThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // The lobby's own numbers, read on its thread.
    template <class F> auto Read(F f)
    {
        decltype(f(*server)) value{};
        QMetaObject::invokeMethod(&m_context, [&] { value = f(*server); }, Qt::BlockingQueuedConnection);
        return value;
    }

    LobbyServer* server = nullptr;
    quint16 port = 0;

private:
    QThread m_thread;
    QObject m_context;
    bool m_moved = (m_context.moveToThread(&m_thread), true);
};

// The program as "Hal" at the stand-in lobby, a listener "Eve", and a lobby client "Mal" that
// sends as fast as its socket takes lines.
class LobbyFloodTest : public HostingLobbyTest
{
protected:
    void SetUp() override
    {
        HostingLobbyTest::SetUp();
        // Online without hosting too.
        login->JoinName()->setText(QStringLiteral("Hal"));
    }
    std::unique_ptr<Bot> LoggedIn(const char* name, const char* from = "127.0.0.1", int port = 0)
    {
        auto bot = std::make_unique<Bot>(QLatin1String(name));
        EXPECT_TRUE(bot->LogInFrom(QLatin1String(from), port ? port : lobby.serverPort()));
        EXPECT_TRUE(bot->LoggedIn()) << name;
        return bot;
    }
    // Hal goes online, hosting through the relay or only sitting in the lobby.
    bool HalOnline(bool hosting)
    {
        login->ConnectPanel()->SetValue(hosting ? 1 : 0);
        if (!Online())
            return false;
        if (hosting)
            login->HostButton_Action();
        return !hosting || login->HostButton()->text() == QLatin1String("Stop");
    }
    bool Seated(Bot& bot)
    {
        bot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
        if (!bot.WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")))
            return false;
        Identify(bot);
        return WaitUntil([&] { return SeatOf(bot.name) > 0; });
    }
};

// A lobby client pours chat or pages at the lobby as fast as its socket takes them. The lobby
// reads it no faster than its allowance, so the program (hosting or only in the lobby) keeps up
// and stays online, and the others still talk.
TEST_F(LobbyFloodTest, AChatOrPageFloodCostsOnlyItsSender)
{
    const struct
    {
        const char* flood;
        bool hosting;
    } cases[] = {{"chat", true}, {"page", true}, {"chat", false}, {"page", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flood) + (c.hosting ? " at a host" : " at a program in the lobby"));
        LobbyThread away;
        const LineAllowance::Terms terms = away.Read([](LobbyServer& l) { return l.TalkTerms; });
        login->PlixSock()->SetPort(away.port);
        ASSERT_TRUE(HalOnline(c.hosting));
        auto eve = LoggedIn("Eve", "127.0.0.2", away.port);
        eve->Send(QStringLiteral("ChatMe"));
        auto mal = LoggedIn("Mal", "127.0.0.3", away.port);
        mal->Send(QStringLiteral("ChatMe"));
        ASSERT_TRUE(eve->WaitFor(QStringLiteral("ChatMe|Mal")));
        const bool chat = c.flood == std::string("chat");
        // A few allowances' worth: far more than the lobby may take of it while the test watches.
        QByteArray stream;
        for (qint64 n = 0; n < 4 * (terms.burst + 10 * terms.perSecond); ++n) {
            const QString line = chat ? QStringLiteral("ChatMe|%1 of a flood of lobby chat").arg(n) : QStringLiteral("Pageer|Hal");
            stream += mal->sock.Codec().Roll(line) + '\r';
        }
        // Mal's lines the lobby passed on: its chat to Eve, its pages to Hal.
        int relayed = 0;
        QObject::connect(&eve->sock, &PlixSocket::CmdReceived, eve.get(), [&](const QString& cmd, const QString& data) {
            relayed += chat && cmd == QLatin1String("ChatMe") && data.startsWith(QLatin1String("|Mal|"));
        });
        QObject::connect(login->PlixSock(), &PlixSocket::CmdReceived, eve.get(), [&](const QString& cmd, const QString& data) {
            relayed += !chat && cmd + data == QLatin1String("Pageer|Mal");
        });
        QElapsedTimer clock;
        clock.start();
        {
            Streamer streamer(int(mal->sock.Socket()->socketDescriptor()), stream, false);
            // Mal's burst and a second or so of its allowance after it.
            ASSERT_TRUE(RunUntil([&] { return relayed >= terms.burst + terms.perSecond || !isOnline || mal->gone; }, kStreamWait))
                << relayed << " relayed";
            EXPECT_GT(streamer.Sent(), 0);
        }
        EXPECT_TRUE(isOnline);
        EXPECT_FALSE(eve->Has(QStringLiteral("NoLine|Hal")));
        EXPECT_FALSE(eve->Has(QStringLiteral("NoHost|Hal")));
        // Eve is heard at once.
        eve->Send(QStringLiteral("ChatMe|still here"));
        EXPECT_TRUE(WaitUntil([&] { return testsupport::PaneText(*login->PlixChat()).contains(QLatin1String("still here")); }));
        // Mal is slowed, not dropped: no more than its allowance reached anyone.
        EXPECT_FALSE(mal->gone);
        const qint64 seconds = clock.elapsed() / 1000 + 1;
        EXPECT_LE(relayed, terms.burst + terms.perSecond * seconds);
        mal.reset();
        eve.reset();
        TearDown();
        SetUp();
    }
}

// Hal's program stops reading while its relayed player Dot streams long game lines at it: Dot
// waits for Hal, but not for long, and the lobby holds little for Hal meanwhile. The relay
// between the two ends, both are told, Dot's own lobby chat gets through, and Hal, only paused,
// stays online.
TEST_F(LobbyFloodTest, AHoldForAHostThatTakesNothingEndsTheRelayNotTheHost)
{
    lobby.RelayTerms = {};
    lobby.AnswerWait = kStreamWait;   // only Hal's word ends the relay here, however slow the machine
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot", "127.0.0.2");
    auto eve = LoggedIn("Eve", "127.0.0.3");
    eve->Send(QStringLiteral("ChatMe"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.2|B")));
    QPointer<LobbyPeer> halsEnd = PeerOf(lobby, QStringLiteral("Hal"));
    QPointer<LobbyPeer> dotsEnd = PeerOf(lobby, QStringLiteral("Dot"));
    ASSERT_TRUE(halsEnd && dotsEnd);

    // Small buffers on the way to Hal, so that the lobby soon has more waiting than it keeps.
    hal->sock.Socket()->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    for (QTcpSocket* s : halsEnd->findChildren<QTcpSocket*>())
        s->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
    hal->sock.Socket()->blockSignals(true);
    const auto text = [](int n) { return QStringLiteral("%1 of a stream ").arg(n).leftJustified(200, u'.'); };
    QByteArray stream = Stream(dot->sock, [&](int n) { return QStringLiteral("GameOn|Hal|Host|Chat|") + text(n); }, 2 * 1024 * 1024);
    stream += dot->sock.Codec().Roll(QStringLiteral("ChatMe|can anyone hear me")) + '\r';
    qint64 most = 0;
    const auto holding = [&] {
        most = std::max(most, halsEnd ? halsEnd->Unsent() : 0);
        return true;
    };
    Streamer streamer(int(dot->sock.Socket()->socketDescriptor()), stream, false);
    ASSERT_TRUE(RunUntil([&] { return holding() && (!dotsEnd || dotsEnd->OnHold()); }, kStreamWait));
    const bool heard = RunUntil([&] { return holding() && eve->Has(QStringLiteral("ChatMe|Dot|can anyone hear me")); }, 30000);
    EXPECT_TRUE(heard);
    // What waited for Hal: up to where a relayed reader is congested, the line that passed it,
    // and the relay's end.
    const qint64 line = LineCodec().Roll(QStringLiteral("GameOn|Dot|Host|Chat|") + text(0)).size() + 1;
    EXPECT_LE(most, LobbyPeer::RelayCongestedAbove + 2 * line);
    EXPECT_TRUE(dot->Has(QStringLiteral("GameOn|Hal|Client|Disconnect")));
    EXPECT_FALSE(eve->Has(QStringLiteral("NoHost|Hal")));
    EXPECT_FALSE(eve->Has(QStringLiteral("NoLine|Hal")));
    EXPECT_TRUE(halsEnd);
    EXPECT_FALSE(dot->gone);
    EXPECT_FALSE(eve->gone);

    // Dot asks again at once. Hal reads again: it learns that Dot's relay is over, after Dot's
    // lines that came before, and is asked again only once it has said that the relay is over,
    // so its word ends nothing of the next.
    ASSERT_TRUE(RunUntil([&] { return streamer.Done(); }, kStreamWait));
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    // Once his page to himself is back, the lobby has read his request.
    dot->Send(QStringLiteral("Pageer|Dot"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("Pageer|Dot")));
    hal->sock.Socket()->blockSignals(false);
    Q_EMIT hal->sock.Socket()->readyRead();
    EXPECT_TRUE(RunUntil([&] { return hal->Has(QStringLiteral("GameOn|Dot|Host|Disconnect")) || hal->gone; }, kStreamWait));
    EXPECT_FALSE(hal->gone);
    // An answer of the lobby's to Hal comes after everything it had for Hal before (a page would
    // be left out for a reader still behind).
    hal->Send(QStringLiteral("Hoster|Hal"));
    ASSERT_TRUE(RunUntil([&] { return hal->Has(QStringLiteral("Hoster|Hal|Hal")); }, kStreamWait));
    const QString request = QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.2|B");
    EXPECT_EQ(hal->lines.count(request), 1);
    hal->Send(QStringLiteral("GameOn|Dot|Client|Disconnect"));
    EXPECT_TRUE(WaitUntil([&] { return hal->lines.count(request) == 2; }));
    hal->Send(QStringLiteral("GameOn|Dot|Client|Connected"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
    EXPECT_EQ(dot->lines.count(QStringLiteral("GameOn|Hal|Client|Disconnect")), 1);
}

// Dot, seated at Hal's table, stops reading while Hal's chat streams at him, and the lobby holds
// Hal for him; meanwhile he presses Leave and then Join. The hold runs out while his relay closes:
// that changes nothing of the closing relay, so once Hal answers the leave Dot's request reaches
// Hal and he is seated again. Hal is a scripted host that answers every leave, or the program.
TEST_F(LobbyFloodTest, AHoldThatRunsOutWhileAPlayerLeavesAndJoinsKeepsHisRequest)
{
    lobby.AnswerWait = kStreamWait;   // only Hal's word ends the relay here, however slow the machine
    lobby.SendBuffer = 4096;
    for (const bool program : {false, true}) {
        SCOPED_TRACE(program ? "the program hosts" : "a scripted host");
        std::unique_ptr<Bot> hal;
        if (program) {
            ASSERT_TRUE(HalOnline(true));
        } else {
            hal = LoggedIn("Hal");
            hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
        }
        // Dot's window small from the start: once the lobby holds Hal for him, what the kernel
        // takes of his lines cannot end the hold.
        auto dot = std::make_unique<Bot>(QStringLiteral("Dot"));
        ASSERT_TRUE(dot->LogInFrom(QStringLiteral("127.0.0.2"), lobby.serverPort(), QStringLiteral("127.0.0.1"), 2048));
        ASSERT_TRUE(dot->LoggedIn());
        QTcpSocket* dotsLink = dot->sock.Socket();
        auto eve = LoggedIn("Eve", "127.0.0.3");
        ASSERT_TRUE(WaitUntil([&] { return !dot->lines.filter(QStringLiteral("HostMe|Hal|")).isEmpty(); }));
        const QString connected = QStringLiteral("GameOn|Hal|Client|Connected|B");
        const QString request = QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.2|B");
        if (program) {
            ASSERT_TRUE(Seated(*dot));
        } else {
            dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
            ASSERT_TRUE(hal->WaitFor(request));
            hal->Send(QStringLiteral("GameOn|Dot|Client|Connected"));
            ASSERT_TRUE(dot->WaitFor(connected));
        }
        const QPointer<LobbyPeer> halsEnd = PeerOf(lobby, QStringLiteral("Hal"));
        ASSERT_TRUE(halsEnd);

        // Dot stops reading, and Hal's chat to him streams until the lobby holds Hal for him.
        dotsLink->setReadBufferSize(1);
        dotsLink->blockSignals(true);
        const auto text = [](int n) { return QStringLiteral("%1 of a stream ").arg(n).leftJustified(200, u'.'); };
        std::unique_ptr<Streamer> streamer;
        if (program) {
            for (int n = 0; n < 1000; ++n)
                HostSocket->Send(GameLine::Chat(text(n)));
        } else {
            streamer = std::make_unique<Streamer>(
                int(hal->sock.Socket()->socketDescriptor()),
                Stream(hal->sock, [&](int n) { return QStringLiteral("GameOn|Dot|Client|Chat|") + text(n); }, 512 * 1024), false);
        }
        ASSERT_TRUE(RunUntil([&] { return halsEnd && halsEnd->OnHold(); }, kStreamWait));

        // Leave and Join in one write; his page to Eve after them tells that the lobby read both.
        dot->Send(QStringLiteral("GameOn|Hal|Host|Disconnect\rGameOn|Hal|Host|Connect\rPageer|Eve"));
        ASSERT_TRUE(RunUntil([&] { return eve->Has(QStringLiteral("Pageer|Dot")); }));
        ASSERT_TRUE(halsEnd && halsEnd->OnHold()) << "the hold ran out before the lobby read Dot's lines";
        ASSERT_TRUE(RunUntil([&] { return !halsEnd || !halsEnd->OnHold(); }, kStreamWait));

        if (!program) {
            // Hal answers the leave once the rest of its stream is in.
            ASSERT_TRUE(RunUntil([&] { return streamer->Done(); }, kStreamWait));
            ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Disconnect")));
            hal->Send(QStringLiteral("GameOn|Dot|Client|Disconnect"));
            ASSERT_TRUE(RunUntil([&] { return hal->lines.count(request) == 2; }));
            hal->Send(QStringLiteral("GameOn|Dot|Client|Connected"));
        }
        // Dot reads again: he is let in again, and was never told that the relay had ended.
        dot->lines.clear();
        dotsLink->setReadBufferSize(0);
        dotsLink->blockSignals(false);
        Q_EMIT dotsLink->readyRead();
        ASSERT_TRUE(RunUntil([&] { return dot->Has(connected); }));
        if (program) {
            Identify(*dot);
            EXPECT_TRUE(WaitUntil([&] { return SeatOf(dot->name) > 0; }));
        }
        EXPECT_FALSE(dot->Has(QStringLiteral("GameOn|Hal|Client|Disconnect")));
        streamer.reset();
        hal.reset();
        dot.reset();
        eve.reset();
        TearDown();
        SetUp();
    }
}

// The program stops reading for longer than the kernel's buffers take the lobby chat of a few
// clients within their allowances, as a busy or sleeping machine may. The lobby leaves chat out
// for it instead of queueing it, keeps it online, and tells it how much it missed.
TEST_F(LobbyFloodTest, AProgramThatPausesMissesChatAndStaysOnline)
{
    // Small buffers on the way, so that the lobby's own share soon holds what the program has
    // not taken.
    lobby.SendBuffer = 4096;
    ASSERT_TRUE(HalOnline(false));
    QTcpSocket* halsLink = login->PlixSock()->Socket();
    halsLink->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    auto eve = LoggedIn("Eve", "127.0.0.2");
    std::vector<std::unique_ptr<Bot>> chatters;
    // Together more than the program's socket and the kernel's buffers on the way hold.
    for (const char* name : {"Ada", "Bea", "Cy", "Di", "Ed", "Flo"}) {
        chatters.push_back(LoggedIn(name, "127.0.0.3"));
        chatters.back()->Send(QStringLiteral("ChatMe"));
    }
    ASSERT_TRUE(eve->WaitFor(QStringLiteral("ChatMe|Flo")));
    QPointer<LobbyPeer> halsEnd = PeerOf(lobby, QStringLiteral("Hal"));
    ASSERT_TRUE(halsEnd);

    halsLink->blockSignals(true);
    // Each says all its allowance lets it say at once.
    const qint64 burst = lobby.TalkTerms.burst - 2;
    for (auto& bot : chatters) {
        for (int k = 0; k < burst; ++k)
            bot->Send(QStringLiteral("ChatMe|%1 ").arg(k) + QString(190, u'.'));
    }
    ASSERT_TRUE(RunUntil([&] { return !halsEnd || halsEnd->Missed() > 0; }, 30000));
    // Longer than a stopped reader was given before.
    RunUntil([&] { return !halsEnd || eve->Has(QStringLiteral("NoLine|Hal")); }, 6000);
    EXPECT_TRUE(halsEnd);
    EXPECT_FALSE(eve->Has(QStringLiteral("NoLine|Hal")));

    // Back: what waited arrives, then the notice, and chat goes on.
    halsLink->blockSignals(false);
    Q_EMIT halsLink->readyRead();
    EXPECT_TRUE(WaitUntil([&] { return testsupport::PaneText(*login->PlixChat()).contains(QLatin1String("lines of lobby chat and pages missed")); }));
    eve->Send(QStringLiteral("ChatMe|welcome back"));
    EXPECT_TRUE(WaitUntil([&] { return testsupport::PaneText(*login->PlixChat()).contains(QLatin1String("welcome back")); }));
    EXPECT_TRUE(isOnline);
}

// A relayed player pours chat at the hosting program through the lobby. The host fans chat out
// to every player, so it takes each player's chat within an allowance; the other relayed player
// still hears itself at once, and nobody honest is dropped.
TEST_F(LobbyFloodTest, ARelayedChatFloodLeavesTheOtherRelayedPlayerHeard)
{
    // A smaller allowance shows the same sooner: the flood is several of them.
    const auto restore = qScopeGuard([terms = HostSocket->ChatTerms] { HostSocket->ChatTerms = terms; });
    HostSocket->ChatTerms = {64 * 1024, 2 * 1024};
    const LineAllowance::Terms terms = HostSocket->ChatTerms;
    ASSERT_TRUE(HalOnline(true));
    auto mal = LoggedIn("Mal", "127.0.0.2");
    auto dot = LoggedIn("Dot", "127.0.0.3");
    ASSERT_TRUE(Seated(*mal));
    ASSERT_TRUE(Seated(*dot));

    const QByteArray stream = Stream(
        mal->sock, [](int n) { return QStringLiteral("GameOn|Hal|Host|Chat|%1 of a flood of table chat").arg(n); },
        8 * terms.burst);
    QString echo;
    bool heard = false;
    // What the host charged Mal for the lines of Mal's that reached Dot.
    const QString fromMal = QStringLiteral("|Hal|Client|Chat|[Mal] ");
    qint64 flooded = 0;
    int floodLines = 0;
    QObject::connect(&dot->sock, &PlixSocket::CmdReceived, dot.get(), [&](const QString& cmd, const QString& data) {
        heard = heard || cmd + data == echo;
        if (data.startsWith(fromMal)) {
            flooded += GameLine::Head::Chat.size() + data.size() - fromMal.size() + 1;
            ++floodLines;
        }
    });
    // Mal's lines the host has sent Dot: its bridge reads them before they go to the lobby.
    int sentDot = 0;
    pSocket* dotsBridge = nullptr;
    for (pSocket* bridge : HostSocket->pSocks) {
        if (bridge->Uname == QLatin1String("Dot"))
            dotsBridge = bridge;
    }
    ASSERT_TRUE(dotsBridge);
    QObject::connect(dotsBridge, &PlixSocket::CmdReceived, dot.get(), [&](const QString& cmd, const QString& data) {
        sentDot += (cmd + data).startsWith(QLatin1String("|Chat|[Mal] "));
    });
    QElapsedTimer clock;
    clock.start();
    Streamer streamer(int(mal->sock.Socket()->socketDescriptor()), stream, false);
    // Once Mal's burst has reached Dot, and with it what the host took of Mal's allowance while
    // the burst was on its way (more, the slower the machine), Dot speaks now and then and hears
    // itself back.
    ASSERT_TRUE(RunUntil([&] { return (flooded > terms.burst && floodLines >= sentDot) || dot->gone; }, kStreamWait));
    for (int k = 0; k < 5; ++k) {
        const QString said = QStringLiteral("Dot says %1").arg(k);
        echo = QStringLiteral("GameOn|Hal|Client|Chat|[Dot] ") + said;
        heard = false;
        dot->lines.clear();
        dot->Send(QStringLiteral("GameOn|Hal|Host|Chat|") + said);
        EXPECT_TRUE(RunUntil([&] { return heard || dot->gone; }, 10000) && heard) << k;
    }
    // The host took no more of Mal's chat than its allowance.
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    EXPECT_LE(flooded, terms.burst + terms.perSecond * seconds);
    EXPECT_TRUE(isOnline);
    EXPECT_FALSE(dot->gone);
    EXPECT_GT(SeatOf(QStringLiteral("Dot")), 0);
}

// Lobby clients ask the hosting program for a relay as fast as the lobby takes their lines and
// read every answer, from many addresses or one. A request costs its asker a lobby line and
// reaches the host only while no relay between the two is open: the host keeps at most a bridge
// for each, answers each no faster than its allowance lets it ask, its relayed player is echoed
// at once all along, and once the askers have gone nothing of them is left on the host.
TEST_F(LobbyFloodTest, RelayRequestsInALoopCostTheirAskersNotTheHost)
{
    const struct
    {
        const char* what;
        bool oneAddress;
    } cases[] = {{"8 links on 8 addresses", false}, {"8 links on one address", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LobbyThread away;
        // A host that has spent its allowance rests, and its players with it: a smaller one
        // shows it sooner.
        const LineAllowance::Terms talk = away.Read([](LobbyServer& l) {
            l.ServeTerms = {128 * 1024, 64 * 1024};
            return l.TalkTerms;
        });
        login->PlixSock()->SetPort(away.port);
        ASSERT_TRUE(HalOnline(true));
        auto dot = LoggedIn("Dot", "127.0.0.2", away.port);
        ASSERT_TRUE(Seated(*dot));

        std::vector<std::unique_ptr<Bot>> askers;
        for (int k = 0; k < 8; ++k) {
            const QString name = QStringLiteral("Ask%1").arg(k);
            const QString from = QStringLiteral("127.0.1.%1").arg(c.oneAddress ? 1 : k + 1);
            askers.push_back(LoggedIn(qPrintable(name), qPrintable(from), away.port));
        }
        QHash<const Bot*, int> answers;
        for (auto& bot : askers) {
            const Bot* asker = bot.get();
            QObject::connect(&bot->sock, &PlixSocket::CmdReceived, bot.get(), [&answers, asker](const QString& cmd, const QString& data) {
                answers[asker] += cmd == QLatin1String("GameOn") && data.startsWith(QLatin1String("|Hal|Client|"));
            });
        }
        QString echo;
        bool heard = false;
        QObject::connect(&dot->sock, &PlixSocket::CmdReceived, dot.get(), [&](const QString& cmd, const QString& data) {
            heard = heard || cmd + data == echo;
        });
        const auto says = [&](const QString& said) {
            echo = QStringLiteral("GameOn|Hal|Client|Chat|[Dot] ") + said;
            heard = false;
            dot->Send(QStringLiteral("GameOn|Hal|Host|Chat|") + said);
            return RunUntil([&] { return heard || dot->gone; }, 10000) && heard;
        };

        QElapsedTimer clock;
        clock.start();
        int most = 0;
        {
            std::vector<std::unique_ptr<Streamer>> floods;
            for (auto& bot : askers) {
                const QByteArray stream = Stream(
                    bot->sock, [](int) { return QStringLiteral("GameOn|Hal|Host|Connect"); }, 4 * 1024 * 1024);
                floods.push_back(std::make_unique<Streamer>(int(bot->sock.Socket()->socketDescriptor()), stream, false));
            }
            for (int k = 0; clock.elapsed() < 8000 || k < 16; ++k) {
                const bool echoed = says(QStringLiteral("Dot says %1").arg(k));
                EXPECT_TRUE(echoed) << k << " after " << clock.elapsed() << " ms";
                most = std::max(most, int(HostSocket->pSocks.size()));
                if (!echoed)
                    break;
            }
            // Each asker's answers: no more than its requests the lobby took.
            const qint64 seconds = clock.elapsed() / 1000 + 1;
            for (auto& bot : askers) {
                EXPECT_LE(answers.value(bot.get()), 3 * (talk.burst + talk.perSecond * seconds)) << qPrintable(bot->name);
            }
            // Gone at once, as a program killed with lines unread: what they sent and the lobby
            // has not taken goes with them.
            for (auto& bot : askers) {
                const linger reset{1, 0};
                ::setsockopt(int(bot->sock.Socket()->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                bot->sock.Socket()->abort();
            }
        }
        EXPECT_LE(most, 1 + int(askers.size()));
        // Gone: nothing of them is left on the host, and Dot plays on.
        EXPECT_TRUE(RunUntil([&] { return HostSocket->pSocks.size() == 1; }, kWait)) << HostSocket->pSocks.size();
        EXPECT_TRUE(says(QStringLiteral("after them")));
        EXPECT_TRUE(isOnline);
        EXPECT_FALSE(dot->gone);
        EXPECT_GT(SeatOf(QStringLiteral("Dot")), 0);
        askers.clear();
        dot.reset();
        TearDown();
        SetUp();
    }
}

// Lobby names, as many as the host has places for connections that have not identified, on two
// addresses: each asks the hosting program for a seat, and again whenever the host ends its
// bridge at the join deadline, and never identifies. A relayed player is held to the address the
// lobby reported for it, so each address's names are one holder and give way to a newcomer: a
// player relayed from an address of its own and one joining directly from another are both
// seated, and play on unharmed while the names go on asking.
TEST_F(LobbyFloodTest, NamesOnAFewAddressesAskingForSeatsWithoutEndKeepNobodyFromTheTable)
{
    // Shorter than the program's own, so that the names come round again sooner.
    const auto restore = qScopeGuard([deadline = int(HostSocket->JoinDeadline), places = int(HostSocket->WaitingPlaces)] {
        HostSocket->JoinDeadline = deadline;
        HostSocket->WaitingPlaces = places;
    });
    HostSocket->JoinDeadline = 3000;
    // Every place taken by the names.
    HostSocket->WaitingPlaces = 16;
    ASSERT_TRUE(HalOnline(true));
    auto dot = LoggedIn("Dot", "127.0.0.2");
    const QString ask = QStringLiteral("GameOn|Hal|Host|Connect");
    const QString ended = QStringLiteral("GameOn|Hal|Client|Disconnect");
    QHash<const Bot*, int> ends;
    std::vector<std::unique_ptr<Bot>> names;
    for (int k = 0; k < HostSocket->WaitingPlaces; ++k) {
        const QString from = QStringLiteral("127.0.1.%1").arg(1 + k / LobbyServer::MaxPerAddress);
        names.push_back(LoggedIn(qPrintable(QStringLiteral("Ask%1").arg(k)), qPrintable(from)));
        Bot* bot = names.back().get();
        QObject::connect(&bot->sock, &PlixSocket::CmdReceived, bot, [bot, &ends, ask, ended](const QString& cmd, const QString& data) {
            if (cmd + data == ended) {
                ++ends[bot];
                bot->Send(ask);
            }
        });
    }
    for (auto& bot : names)
        bot->Send(ask);
    ASSERT_TRUE(WaitUntil([] { return HostSocket->WaitingCount() == HostSocket->WaitingPlaces; }, kStreamWait))
        << HostSocket->WaitingCount() << " waiting";

    // Every place is taken: Dot asks through the lobby, and Eve joins directly.
    DirectPlayer eve(QStringLiteral("Eve"));
    dot->Send(ask);
    eve.JoinFrom(QStringLiteral("127.0.0.3"), HostSocket->Port());
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
    Identify(*dot);
    EXPECT_TRUE(WaitUntil([&] { return (SeatOf(dot->name) > 0 && SeatOf(eve.name) > 0) || dot->Has(ended) || eve.gone; }))
        << "Dot's seat " << SeatOf(dot->name) << ", Eve's " << SeatOf(eve.name);
    EXPECT_GT(SeatOf(dot->name), 0) << "Dot's bridge ended: " << dot->Has(ended);
    EXPECT_GT(SeatOf(eve.name), 0) << "Eve's connection closed: " << eve.gone;
    if (HasFailure())
        return;

    // Both talk at the table and hear themselves at once until every name has been sent away
    // twice more: a deadline and more has passed with the names asking on.
    const auto says = [&](const QString& said) {
        const QString dotHears = QStringLiteral("GameOn|Hal|Client") + GameLine::Chat(GameLine::Words(dot->name, said));
        const QString eveHears = GameLine::Chat(GameLine::Words(eve.name, said));
        dot->Send(QStringLiteral("GameOn|Hal|Host|Chat|") + said);
        eve.sock.Send(GameLine::Chat(said));
        return WaitUntil([&] { return (dot->Has(dotHears) && eve.lines.contains(eveHears)) || dot->gone || eve.gone; }, 10000)
               && !dot->gone && !eve.gone;
    };
    const QHash<const Bot*, int> seated = ends;
    const auto askedOn = [&] {
        return std::all_of(names.begin(), names.end(), [&](const auto& bot) { return ends.value(bot.get()) >= seated.value(bot.get()) + 2; });
    };
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; !askedOn() && clock.elapsed() < kStreamWait; ++k)
        ASSERT_TRUE(says(QStringLiteral("says %1").arg(k))) << k << " after " << clock.elapsed() << " ms";
    EXPECT_TRUE(askedOn());
    EXPECT_GT(SeatOf(dot->name), 0);
    EXPECT_GT(SeatOf(eve.name), 0);
    EXPECT_TRUE(isOnline);
    EXPECT_FALSE(dot->gone);
    EXPECT_FALSE(eve.gone);
}

} // namespace
