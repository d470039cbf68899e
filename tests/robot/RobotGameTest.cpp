#include <gtest/gtest.h>

#include "gamewindow/Game.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"
#include "soak/SoakTable.h"
#include "support/FakePlatform.h"
#include "support/KeptText.h"
#include "widgets/ScrollField.h"

namespace {

// The host and three robots in one process over loopback, the host's turns played by the
// soak's plain policy; the cards are counted after every line the host takes.
class RobotGame : public ::testing::Test
{
protected:
    FakePlatform platform;
};

TEST_F(RobotGame, HostAndThreeRobotsPlayFourRoundsToTheWinners)
{
    for (const bool partners : {false, true}) {
        SCOPED_TRACE(partners ? "partners" : "singles");
        SoakTable table(partners ? 7 : 11);
        table.SetPace(0);
        ASSERT_TRUE(table.Open());
        for (int seat = 1; seat <= 3; ++seat)
            EXPECT_EQ(znkGlobals::PlayerList[size_t(seat)], QStringLiteral("AutoPlayer%1").arg(seat));
        SoakRules rules;
        rules.partners = partners;
        rules.discards = 1;
        const SoakGame game = table.Play(rules);
        EXPECT_TRUE(game.faults.isEmpty()) << game.faults.join(u'\n').toStdString();
        EXPECT_EQ(game.rounds, 4);
        EXPECT_EQ(game.wentOut + game.stockOut, 4);
        EXPECT_GT(game.linesChecked, 100);
        EXPECT_EQ(znkGlobals::RoundIdx, 4);
        EXPECT_TRUE(testsupport::KeptText(*table.game->Chat()).contains(QStringLiteral(" the game with ")));
    }
}

TEST_F(RobotGame, TwentyGamesOverTheRuleChoicesRunClean)
{
    SoakTable table(20261214);
    table.SetPace(0);
    table.game->hide();
    ASSERT_TRUE(table.Open());
    int wentOut = 0;
    for (int i = 0; i < 20; ++i) {
        const SoakRules rules = SoakRules::Nth(i);
        const SoakGame game = table.Play(rules);
        ASSERT_TRUE(game.faults.isEmpty()) << rules.Name().toStdString() << "\n"
                                           << game.faults.join(u'\n').toStdString();
        ASSERT_EQ(game.rounds, 4) << rules.Name().toStdString();
        wentOut += game.wentOut;
    }
    // The robots do finish rounds, not only wait for the stock to run out.
    EXPECT_GT(wentOut, 10);
}

} // namespace
