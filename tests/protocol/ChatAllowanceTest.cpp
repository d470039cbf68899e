#include <QElapsedTimer>
#include <QRegularExpression>

#include "HostHarness.h"
#include "support/Streamer.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

using ChatAllowance = HostTest;

int LinesFrom(const Peer& p, const QString& name)
{
    return int(p.lines.filter(QRegularExpression(QStringLiteral("^\\|Chat\\|\\[") + name + QStringLiteral("\\] "))).size());
}

// Chat goes to every player, so each player's chat is taken within an allowance. An honest
// burst fits in it whole and at once; a player who pours chat without end is slowed to the
// steady rate, and the others still talk.
TEST_F(ChatAllowance, AFloodIsSlowedWhileAnHonestBurstPassesWhole)
{
    server->ChatTerms = {64 * 1024, 8 * 1024};
    auto ann = Joined(QStringLiteral("Ann"));
    auto bob = Joined(QStringLiteral("Bob"));
    auto cyra = Joined(QStringLiteral("Cyra"));
    ASSERT_TRUE(ann && bob && cyra);

    // Bob's burst, well within the allowance, reaches Cyra whole.
    const int n = 1000;
    QStringList burst;
    for (int k = 0; k < n; ++k)
        burst << GameLine::Chat(QStringLiteral("line %1 of a burst").arg(k));
    bob->Send(burst.join(u'\r'));
    EXPECT_TRUE(WaitUntil([&] { return LinesFrom(*cyra, QStringLiteral("Bob")) == n || cyra->closed; }, 30000));
    EXPECT_EQ(LinesFrom(*cyra, QStringLiteral("Bob")), n);

    // Ann pours chat as fast as her socket takes it.
    QByteArray stream;
    while (stream.size() < 16 * 1024 * 1024)
        stream += ann->sock.Codec().Roll(GameLine::Chat(QStringLiteral("a flood that does not stop"))) + '\r';
    const qint64 line = GameLine::Chat(QStringLiteral("a flood that does not stop")).size() + 1;
    QElapsedTimer clock;
    clock.start();
    Streamer streamer(int(ann->sock.Socket()->socketDescriptor()), stream, false);
    // Past the burst, Cyra still hears Bob at once.
    ASSERT_TRUE(WaitUntil([&] { return LinesFrom(*cyra, QStringLiteral("Ann")) * line > server->ChatTerms.burst; }, 30000));
    bob->Send(GameLine::Chat(QStringLiteral("still here")));
    EXPECT_TRUE(WaitUntil([&] { return cyra->lines.contains(GameLine::Chat(QStringLiteral("[Bob] still here"))); }));
    // No more of Ann's reached anyone than her allowance, and nobody was dropped.
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    EXPECT_LE(LinesFrom(*cyra, QStringLiteral("Ann")) * line,
              server->ChatTerms.burst + server->ChatTerms.perSecond * seconds + line);
    EXPECT_FALSE(streamer.Done());
    EXPECT_FALSE(ann->closed || bob->closed || cyra->closed);
    EXPECT_TRUE(server->Get(QStringLiteral("Ann")));
    EXPECT_FALSE(Chat().contains(QStringLiteral("Data Flood")));
}

} // namespace
