#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <vector>

#include "LobbyHarness.h"
#include "LobbyPeer.h"
#include "protocol/LineCodec.h"
#include "support/Streamer.h"

using namespace lobbyharness;

namespace {

// A text's bytes on the wire, scrambled, with its carriage return.
qint64 Wire(const QString& text)
{
    return LineCodec().Roll(text).size() + 1;
}

// A client sending one line again and again as fast as the lobby takes it, and what the lobby
// made of it.
struct Flood
{
    Flood(const char* what, Bot* bot, const QString& line, qint64 cost, LineAllowance::Terms terms)
        : what(what), bot(bot), line(line), cost(cost), terms(terms)
    {
    }
    // Line `n` of the flood made by `lines`, each as long as `line`.
    Flood(const char* what, Bot* bot, std::function<QString(int)> lines, qint64 cost, LineAllowance::Terms terms)
        : what(what), bot(bot), line(lines(0)), lines(std::move(lines)), cost(cost), terms(terms)
    {
    }

    const char* what;
    Bot* bot;
    QString line;
    std::function<QString(int)> lines;
    qint64 cost;                  // what a line costs on its allowance
    LineAllowance::Terms terms;   // that allowance's
    QPointer<LobbyPeer> end;
    std::unique_ptr<Streamer> streamer;
    qint64 taken = 0;             // lines the lobby has handled
    double over = 0;              // the most handled past what the allowance lets through
    qint64 most = 0;              // the most that waited unsent for it

    void Start(LobbyServer& lobby)
    {
        end = PeerOf(lobby, bot->name);
        // Enough to go past the allowance and half a second's worth, long lines or short.
        const qint64 enough = (terms.burst + terms.perSecond) / cost * Wire(line);
        const QByteArray bytes = Stream(bot->sock, lines ? lines : [this](int) { return line; }, std::max<qint64>(4 * 1024 * 1024, enough));
        streamer = std::make_unique<Streamer>(int(bot->sock.Socket()->socketDescriptor()), bytes, false);
    }
    // Once a pass, `ms` after the stream began; false once the lobby has dropped it.
    bool Watch(qint64 ms)
    {
        if (!end)
            return false;
        most = std::max(most, end->Unsent());
        // Sent less what waits on the way: in the client's kernel, in the lobby's and read
        // unhandled. In this order, a byte that moves on meanwhile is counted as waiting twice,
        // never as taken.
        const qint64 sent = streamer->Sent();
        int out = 0, in = 0;
        ::ioctl(int(bot->sock.Socket()->socketDescriptor()), SIOCOUTQ, &out);
        ::ioctl(int(end->findChild<QTcpSocket*>()->socketDescriptor()), SIOCINQ, &in);
        taken = std::max(taken, (sent - out - in - end->Held()) / Wire(line));
        // The line that overdrew it, and one more for a rest that a coarse timer ended early.
        const double allowed = double(terms.burst) + double(terms.perSecond) * double(ms) / 1000.0 + 2.0 * double(cost);
        over = std::max(over, double(taken * cost) - allowed);
        return true;
    }
    // Past its burst and half a second's worth: it has rested and gone on.
    bool Rested() const { return double(taken * cost) > double(terms.burst) + double(terms.perSecond) / 2; }
};

// Streams every flood at once until each has rested and gone on, or was dropped.
void StreamAll(LobbyServer& lobby, std::vector<Flood>& floods)
{
    QElapsedTimer clock;
    clock.start();
    for (Flood& f : floods)
        f.Start(lobby);
    RunUntil(
        [&] {
            bool done = true;
            for (Flood& f : floods)
                done = (!f.Watch(clock.elapsed()) || f.Rested()) && done;
            return done;
        },
        kStreamWait);
}

// The stand-in lobby with scripted clients, some of which never read.
class LobbyChargeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A client here that never reads is dropped at the stall limit, a minute after the lobby
        // could first send it nothing more: a busy machine may take that long over a test, and
        // none of these is about that limit, only about what the lobby does until then.
        lobby.StallLimit = 2 * kStreamWait;
        ASSERT_TRUE(lobby.listen(QHostAddress::LocalHost, 0));
    }
    // A client that never reads once logged in, on a small receive buffer from the start, has
    // `deaf` set.
    std::unique_ptr<Bot> LoggedIn(const QString& name, const QString& from = QStringLiteral("127.0.0.1"), bool deaf = false)
    {
        auto bot = std::make_unique<Bot>(name);
        QTcpSocket* sock = bot->sock.Socket();
        EXPECT_TRUE(sock->bind(QHostAddress(from), 0));
        if (deaf) {
            const int small = 2048;
            ::setsockopt(int(sock->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        sock->connectToHost(QStringLiteral("127.0.0.1"), lobby.serverPort());
        EXPECT_TRUE(bot->WaitFor(QStringLiteral("Online"), kStreamWait)) << qPrintable(name);
        if (deaf) {
            sock->setReadBufferSize(1);
            sock->blockSignals(true);
        }
        return bot;
    }

    FakePlatform platform;
    LobbyServer lobby;
};

// Clients that ask the lobby things it answers itself and never read the answers: each costs
// them a lobby line, so they rest, and while more than a reader keeps waits for them the answers
// are left out, so the lobby holds little for them. None is dropped for it, and the others are
// heard at once.
TEST_F(LobbyChargeTest, AClientThatAsksAndNeverReadsRestsAndHoldsLittle)
{
    // More answers before the first rest than the lobby keeps for a reader.
    lobby.TalkTerms = {2048, 512};
    lobby.SendBuffer = 4096;
    auto hal = LoggedIn(QStringLiteral("Hal"));
    auto eve = LoggedIn(QStringLiteral("Eve"));
    auto ann = LoggedIn(QStringLiteral("Ann"));
    eve->Send(QStringLiteral("ChatMe"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    hal->Send(QStringLiteral("Status|3|1|A) Ann|B) Eve|A) Cy"));
    ASSERT_TRUE(eve->WaitFor(QStringLiteral("Status|Hal|3|1")));
    const struct
    {
        const char* what;
        const char* line;     // %1: the asker
        const char* answer;
    } cases[] = {
        {"a relay line to a name not online", "GameOn|Nobody|Host|Chat|are you there", "GameOn|Nobody is not online|Error|Relay"},
        {"a relay line to its own name", "GameOn|%1|Host|Chat|are you there", "GameOn|%1 is not online|Error|Relay"},
        {"where a player plays", "Hoster|Somebody not about", "Hoster|Somebody not about|"},
        {"who plays at a host", "Playrs|Hal", "Playrs|Hal|A) Ann|B) Eve|A) Cy"},
    };
    const auto by = [](const char* text, const QString& asker) { return QString::fromLatin1(text).replace(QStringLiteral("%1"), asker); };
    // A reader gets each answer.
    for (const auto& c : cases) {
        eve->Send(by(c.line, eve->name));
        EXPECT_TRUE(eve->WaitFor(by(c.answer, eve->name))) << c.what;
    }

    std::vector<std::unique_ptr<Bot>> deaf;
    std::vector<Flood> floods;
    for (const auto& c : cases) {
        deaf.push_back(LoggedIn(QStringLiteral("Deaf%1").arg(deaf.size()), QStringLiteral("127.0.0.2"), true));
        floods.emplace_back(c.what, deaf.back().get(), by(c.line, deaf.back()->name), 1, lobby.TalkTerms);
    }
    StreamAll(lobby, floods);
    for (size_t k = 0; k < floods.size(); ++k) {
        const Flood& f = floods[k];
        SCOPED_TRACE(f.what);
        EXPECT_TRUE(f.end) << "dropped";
        EXPECT_TRUE(f.Rested()) << f.taken << " lines taken";
        EXPECT_LE(f.over, 0) << f.taken << " lines taken";
        EXPECT_LE(f.most, lobby.ShedAbove + Wire(by(cases[k].answer, f.bot->name)));
    }
    ann->Send(QStringLiteral("ChatMe|still here"));
    EXPECT_TRUE(eve->WaitFor(QStringLiteral("ChatMe|Ann|still here")));
    EXPECT_FALSE(hal->gone || eve->gone || ann->gone);
    EXPECT_EQ(lobby.PlayersOnline(), 3 + int(deaf.size()));
}

// A name of `letters` letters, the first ones telling it from every other `n`.
QString LongName(int n, int letters = 4000)
{
    return QString::number(n, 26).leftJustified(letters, u'q');
}

// Clients that ask, never read and never ask the same twice, with names as long as a line takes:
// what the lobby holds for each is a few answers however long the questions, every answer as
// short as a listed name (25 characters). None is dropped for it, the others are heard at once, and what the lobby held
// for them goes with them.
TEST_F(LobbyChargeTest, AnswersHeldForAClientThatNeverReadsAreShortAndFew)
{
    lobby.TalkTerms = {2048, 512};
    lobby.SendBuffer = 4096;
    auto hal = LoggedIn(QStringLiteral("Hal"));
    auto eve = LoggedIn(QStringLiteral("Eve"));
    auto ann = LoggedIn(QStringLiteral("Ann"));
    eve->Send(QStringLiteral("ChatMe"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4|#*"));
    hal->Send(QStringLiteral("Status|3|1|A) Ann|B) Eve|A) Cy"));
    ASSERT_TRUE(eve->WaitFor(QStringLiteral("Status|#*Hal|3|1")));
    // A reader asking with a long name is answered with as much of it as a listed name holds.
    eve->Send(QStringLiteral("Hoster|") + LongName(7));
    EXPECT_TRUE(eve->WaitFor(QStringLiteral("Hoster|") + LongName(7, 25) + u'|'));
    eve->Send(QStringLiteral("Hoster|ann"));
    EXPECT_TRUE(eve->WaitFor(QStringLiteral("Hoster|ann|#*Hal")));

    const struct
    {
        const char* what;
        std::function<QString(int)> line;
    } cases[] = {
        {"where a player of a long name plays", [](int n) { return QStringLiteral("Hoster|") + LongName(n); }},
        {"where a player plays", [](int) { return QStringLiteral("Hoster|Ann"); }},
        {"a relay line to a long name", [](int n) { return QStringLiteral("GameOn|") + LongName(n) + QStringLiteral("|Host|Chat|x"); }},
        {"a relay line to a name not online", [](int) { return QStringLiteral("GameOn|Nobody|Host|Chat|x"); }},
        {"who plays at a host", [](int) { return QStringLiteral("Playrs|#*Hal"); }},
    };
    // The longest answer: who plays at the host, its listed name and three seats of a whole name.
    const qint64 answerMax = Wire(QStringLiteral("Playrs|#*") + QString(23, u'x') + QStringLiteral("|A) %1").arg(QString(23, u'x')).repeated(3));
    std::vector<std::unique_ptr<Bot>> deaf;
    std::vector<Flood> floods;
    for (const auto& c : cases) {
        deaf.push_back(LoggedIn(QStringLiteral("Deaf%1").arg(deaf.size()), QStringLiteral("127.0.0.%1").arg(2 + deaf.size()), true));
        floods.emplace_back(c.what, deaf.back().get(), c.line, 1, lobby.TalkTerms);
    }
    StreamAll(lobby, floods);
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(f.end) << "dropped";
        EXPECT_TRUE(f.Rested()) << f.taken << " lines taken";
        EXPECT_LE(f.most, lobby.ShedAbove + answerMax);
        EXPECT_LE(f.end->Deferred(), LobbyPeer::MaxDeferredBytes);
    }
    const qint64 each = LobbyPeer::MaxHeld + lobby.ShedAbove + answerMax + LobbyPeer::MaxDeferredBytes;
    EXPECT_LE(lobby.Holding(), qint64(deaf.size()) * each);
    ann->Send(QStringLiteral("ChatMe|still here"));
    EXPECT_TRUE(eve->WaitFor(QStringLiteral("ChatMe|Ann|still here")));
    EXPECT_FALSE(hal->gone || eve->gone || ann->gone);
    EXPECT_EQ(lobby.PlayersOnline(), 3 + int(deaf.size()));

    // They leave: nothing of theirs is kept.
    floods.clear();
    deaf.clear();
    EXPECT_TRUE(RunUntil([&] { return lobby.findChildren<LobbyPeer*>().size() == 3; }, kStreamWait));
    EXPECT_TRUE(RunUntil([&] { return lobby.Holding() == 0; }));
    EXPECT_EQ(lobby.PlayersOnline(), 3);
}

// Game lines the lobby throws away, from a player or a host whose relay is over or from a host no
// longer listed, are read all the same: they cost their sender as if delivered, so the lobby takes
// them no faster than its allowance lets it. Nobody gets them, and nobody is dropped.
TEST_F(LobbyChargeTest, GameLinesThrownAwayCostTheirSenders)
{
    // Small allowances for game lines, so that a sender soon rests.
    lobby.RelayTerms = {16 * 1024, 8 * 1024};
    lobby.ServeTerms = lobby.RelayTerms;
    auto eve = LoggedIn(QStringLiteral("Eve"));
    eve->Send(QStringLiteral("ChatMe"));
    auto hal = LoggedIn(QStringLiteral("Hal"));
    auto kim = LoggedIn(QStringLiteral("Kim"));
    auto dot = LoggedIn(QStringLiteral("Dot"), QStringLiteral("127.0.0.2"));
    auto flo = LoggedIn(QStringLiteral("Flo"), QStringLiteral("127.0.0.3"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    kim->Send(QStringLiteral("HostMe|*7001|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(eve->WaitFor(QStringLiteral("HostMe|Kim|127.0.0.1:*7001|1|0|0|0|0|0|0|4")));
    // Hal ends Dot's relay; Kim withdraws from the list while Flo's is open.
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.2|B")));
    hal->Send(QStringLiteral("GameOn|Dot|Client|Disconnect"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Hal|Client|Disconnect")));
    flo->Send(QStringLiteral("GameOn|Kim|Host|Connect"));
    ASSERT_TRUE(kim->WaitFor(QStringLiteral("GameOn|Flo|Host|Connect|127.0.0.3|B")));
    kim->Send(QStringLiteral("NoHost"));
    ASSERT_TRUE(flo->WaitFor(QStringLiteral("NoHost|Kim")));

    const QString text = QString(200, u'x');
    const auto cost = [](const QString& line) { return qint64(line.size() + 1); };
    const QString toHal = QStringLiteral("GameOn|Hal|Host|Chat|") + text;
    const QString toDot = QStringLiteral("GameOn|Dot|Client|Chat|") + text;
    const QString toFlo = QStringLiteral("GameOn|Flo|Client|Chat|") + text;
    std::vector<Flood> floods;
    floods.emplace_back("a player's to its host after their relay ended", dot.get(), toHal, cost(toHal), lobby.RelayTerms);
    floods.emplace_back("a host's to its player after their relay ended", hal.get(), toDot, cost(toDot), lobby.ServeTerms);
    floods.emplace_back("a host's once it is no longer listed", kim.get(), toFlo, cost(toFlo), lobby.ServeTerms);
    StreamAll(lobby, floods);
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.what);
        EXPECT_TRUE(f.end) << "dropped";
        EXPECT_TRUE(f.Rested()) << f.taken << " lines taken";
        EXPECT_LE(f.over, 0) << f.taken << " lines taken";
    }
    eve->Send(QStringLiteral("ChatMe|still here"));
    for (Bot* bot : {eve.get(), hal.get(), kim.get(), dot.get(), flo.get()}) {
        EXPECT_TRUE(bot->WaitFor(QStringLiteral("ChatMe|Eve|still here"))) << qPrintable(bot->name);
        EXPECT_TRUE(bot->lines.filter(text).isEmpty()) << qPrintable(bot->name);
        EXPECT_FALSE(bot->gone) << qPrintable(bot->name);
    }
}

// A reader that has fallen behind gets its answers once it has taken what waits for it, each
// once however often it asked, the newest when it asked more than the lobby keeps back: no more
// of them than MaxDeferred, and no more bytes than MaxDeferredBytes however long the questions.
TEST_F(LobbyChargeTest, AnswersToAReaderBehindComeOnceItHasCaughtUp)
{
    // Every question taken at once.
    lobby.TalkTerms = {1000, 500};
    lobby.SendBuffer = 4096;
    lobby.HoldLimit = kStreamWait;
    auto hal = LoggedIn(QStringLiteral("Hal"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    const struct
    {
        const char* asker;
        const char* from;
        std::function<QString(int)> name;   // the k-th asked for
    } cases[] = {
        {"Ann", "127.0.0.2", [](int k) { return QStringLiteral("Nobody%1").arg(k); }},
        {"Amy", "127.0.0.3", [](int k) { return LongName(k); }},
    };
    for (const auto& c : cases) {
        const QString asker = QString::fromLatin1(c.asker);
        SCOPED_TRACE(c.asker);
        hal->Send(QStringLiteral("Status|2|1|B) ") + asker);
        auto ann = LoggedIn(asker, QString::fromLatin1(c.from), true);
        ann->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
        ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|%1|Host|Connect|%2|B").arg(asker, QString::fromLatin1(c.from))));
        QPointer<LobbyPeer> annsEnd = PeerOf(lobby, asker);
        ASSERT_TRUE(annsEnd);
        // Game lines fill the asker's link well past what a reader keeps: it is behind.
        const QString game = QStringLiteral("GameOn|%1|Client|Chat|").arg(asker) + QString(200, u'x');
        for (qint64 sent = 0; sent < 2 * LobbyPeer::RelayCongestedAbove; sent += game.size())
            hal->Send(game);
        ASSERT_TRUE(RunUntil([&] { return !annsEnd || annsEnd->Unsent() > LobbyPeer::RelayCongestedAbove; }, kStreamWait));

        const auto hoster = [&](int k) { return QStringLiteral("Hoster|") + c.name(k); };
        // As much of the name as a listed name holds.
        const auto answer = [&](int k) { return QStringLiteral("Hoster|") + c.name(k).left(25) + u'|'; };
        const int asked = LobbyPeer::MaxDeferred + 8;
        for (int k = 0; k < 3; ++k)
            ann->Send(QStringLiteral("Playrs|Hal"));
        for (int k = 0; k < asked; ++k)
            ann->Send(hoster(k));
        // Held back: the newest answers only, one of each.
        qint64 kept = 0;
        int oldestKept = asked;
        for (int k = asked - 1; k >= 0 && asked - k <= LobbyPeer::MaxDeferred && kept + answer(k).size() <= LobbyPeer::MaxDeferredBytes; --k) {
            kept += answer(k).size();
            oldestKept = k;
        }
        EXPECT_TRUE(RunUntil([&] { return !annsEnd || annsEnd->Deferred() == kept; }, kStreamWait));
        ASSERT_TRUE(annsEnd);
        EXPECT_EQ(annsEnd->Deferred(), kept);
        EXPECT_GT(annsEnd->Unsent(), lobby.ShedAbove);

        // The asker reads again.
        QTcpSocket* annsLink = ann->sock.Socket();
        annsLink->setReadBufferSize(0);
        annsLink->blockSignals(false);
        Q_EMIT annsLink->readyRead();
        EXPECT_TRUE(ann->WaitFor(answer(asked - 1), kStreamWait));
        EXPECT_EQ(ann->lines.count(answer(asked - 1)), 1);
        EXPECT_TRUE(ann->Has(answer(oldestKept)));
        // The oldest went to keep the newest.
        EXPECT_FALSE(ann->Has(answer(0)));
        EXPECT_FALSE(ann->Has(QStringLiteral("Playrs|Hal|B) ") + asker));
        // Caught up, it is answered at once.
        ann->Send(QStringLiteral("Playrs|Hal"));
        EXPECT_TRUE(ann->WaitFor(QStringLiteral("Playrs|Hal|B) ") + asker));
        EXPECT_FALSE(ann->gone);
    }
}

// A client that never reads, asked for 64 answers of 100 characters each, every one another:
// the lobby holds it the newest 40 of them, 4,000 characters, since a 41st would pass 4 KB
// (4,096, counted in characters), though 64 answers are allowed by number. Once it reads it gets
// those 40 and none older.
TEST_F(LobbyChargeTest, AClientThatNeverReadsIsHeldTheNewestFortyAnswersOfAHundredCharacters)
{
    lobby.TalkTerms = {1000, 500};
    lobby.SendBuffer = 4096;
    lobby.HoldLimit = kStreamWait;
    auto hal = LoggedIn(QStringLiteral("Hal"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    // A host whose listed name is 25 characters, seating three whose names change with every
    // status, so that each answer to who plays there is another of 100 characters.
    const QString kimsName = QStringLiteral("Kim").leftJustified(23, u'q');
    const QString listed = QStringLiteral("#*") + kimsName;
    auto kim = LoggedIn(kimsName);
    kim->Send(QStringLiteral("HostMe|*7001|1|0|0|0|0|0|0|4|#*"));
    const auto seats = [](int k) {
        return QStringList{QStringLiteral("A) Amy%1").arg(k).leftJustified(22, u'a'), QStringLiteral("B) Bea%1").arg(k).leftJustified(22, u'b'),
                           QStringLiteral("A) Cy%1").arg(k).leftJustified(21, u'c')};
    };
    const auto answer = [&](int k) { return (QStringList{QStringLiteral("Playrs"), listed} + seats(k)).join(u'|'); };
    ASSERT_EQ(answer(0).size(), 100);
    ASSERT_EQ(answer(63).size(), 100);

    auto ann = LoggedIn(QStringLiteral("Ann"), QStringLiteral("127.0.0.2"), true);
    ann->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Ann|Host|Connect|127.0.0.2|B")));
    QPointer<LobbyPeer> annsEnd = PeerOf(lobby, QStringLiteral("Ann"));
    ASSERT_TRUE(annsEnd);
    // Game lines fill Ann's link well past what a reader keeps: she is behind, and stays so.
    const QString game = QStringLiteral("GameOn|Ann|Client|Chat|") + QString(200, u'x');
    for (qint64 sent = 0; sent < 2 * LobbyPeer::RelayCongestedAbove; sent += game.size())
        hal->Send(game);
    ASSERT_TRUE(RunUntil([&] { return !annsEnd || annsEnd->Unsent() > LobbyPeer::RelayCongestedAbove; }, kStreamWait));

    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE(k);
        kim->Send(QStringLiteral("Status|2|%1|").arg(k + 1) + seats(k).join(u'|'));
        ASSERT_TRUE(kim->WaitFor(QStringLiteral("Status|%1|2|%2").arg(listed).arg(k + 1)));
        // Ann asks, then pages Kim: once the page is there, the question has been answered.
        ann->Send(QStringLiteral("Playrs|") + listed);
        ann->Send(QStringLiteral("Pageer|") + kimsName);
        ASSERT_TRUE(WaitUntil([&] { return kim->lines.count(QStringLiteral("Pageer|Ann")) == k + 1; }));
    }
    ASSERT_TRUE(annsEnd);
    EXPECT_EQ(annsEnd->Deferred(), 4000);

    // She reads at last: the newest 40, each once, and nothing older.
    QTcpSocket* annsLink = ann->sock.Socket();
    annsLink->setReadBufferSize(0);
    annsLink->blockSignals(false);
    Q_EMIT annsLink->readyRead();
    ASSERT_TRUE(ann->WaitFor(answer(63), kStreamWait));
    EXPECT_EQ(ann->lines.filter(QRegularExpression(QStringLiteral("^Playrs\\|"))).size(), 40);
    EXPECT_TRUE(ann->Has(answer(24)));
    EXPECT_FALSE(ann->Has(answer(23)));
    EXPECT_FALSE(ann->gone);
}

} // namespace
