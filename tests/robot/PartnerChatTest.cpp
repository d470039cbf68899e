/*
 * Checks the robot's answers to table chat. Each line goes through ChatLine as "[sender] text",
 * and the answer carries a reply line, a speech text and a cowbell flag. Only the seat at PartIdx
 * gets answers, and only in a partners game. Replies also depend on how the robot is addressed,
 * whether a round is on, and the NoGo flag that go-out orders switch.
 */
#include "StagedTable.h"

namespace {

class PartnerChat : public RobotFixture
{
protected:
    // Seat 0 is the host, so PartIdx 0 makes the host this robot's partner.
    PartnerChat()
    {
        table.partners = true;
        table.seats = {"Host", "AutoPlayer1", "Carol", "Dave"};
        robot.PartIdx = 0;
    }
    // Returns only the chat reply line. Speech and cowbell are checked separately.
    QString Say(const QString& sender, const QString& text)
    {
        return robot.ChatLine("[" + sender + "] " + text).line;
    }
};

// One row: sender, message, partnership, round on → the reply ("" for none).
TEST_F(PartnerChat, ReplyTable)
{
    const struct { const char* sender; const char* text; bool partners; bool round; const char* reply; } rows[] = {
        {"Host", "Somebody set up us the bomb", false, true, ""},
        {"Host", "somebody set up us the bomb, your move", true, true, "|Chat|All your Book are belong to us!"},
        {"host", "ALL YOUR BASE ARE BELONG TO US", true, true, "|Chat|Somebody set up us the Foot!"},
        {"Carol", "Somebody set up us the bomb", true, true, ""},
        {"Host", "bot, more cowbell", true, true, "|Chat|Ok, I'll really try to explore the board this time."},
        {"Host", "more cowbell", true, true, ""},
        {"Host", "Open the pod bay door, partner", true, true, "|Chat|I'm sorry Host, I'm afraid I can't do that."},
        {"Host", "your bot is good", true, true, ""},
        {"Host", "good bot", true, true, "|Chat|Thanks!"},
        {"Host", "thank you bot, great", true, true, "|Chat|Thanks!"},
        {"Host", "partner, love and thank", true, true, "|Chat|You're welcome."},
        {"Host", "autoplayer1 you are crazy", true, true, "|Chat|You know it!"},
        {"Host", "auto: love", true, true, "|Chat|What is this 'Love' you speak of?"},
        {"Host", "bot out stupid", true, true, ""},
        {"Host", "bot out stupid", true, false, "|Chat|Sorry."},
        {"Host", "bot don't go out", true, false, ""},
        {"Host", "bot, nothing here", true, true, ""},
    };
    // partners and roundOn change per row. NoGo is reset so an earlier go-out order cannot change
    // a later row's answer.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        table.partners = row.partners;
        table.roundOn = row.round;
        robot.NoGo = false;
        EXPECT_EQ(Say(row.sender, row.text), QString(row.reply));
    }
}

TEST_F(PartnerChat, GoingOutOrders)
{
    // The first order changes NoGo and gets the long reply. Repeating an order already in force
    // gets only "Ok".
    EXPECT_EQ(Say("Host", "bot, don't go out"), "|Chat|Ok, I will not go out.");
    EXPECT_TRUE(robot.NoGo);
    EXPECT_EQ(Say("Host", "bot, don't go out"), "|Chat|Ok");
    EXPECT_EQ(Say("Host", "bot, go out now"), "|Chat|Ok, I will try to go out.");
    EXPECT_FALSE(robot.NoGo);
    EXPECT_EQ(Say("Host", "bot, go out"), "|Chat|Ok");
    EXPECT_EQ(Say("Host", "bot, stop going out"), "|Chat|Ok, I will not go out.");
}

TEST_F(PartnerChat, LinesWithoutBracketsAreIgnored)
{
    // A line starting with "*" or with no opening bracket has no sender, so even "good bot" gets
    // no answer.
    EXPECT_TRUE(robot.ChatLine("*Welcome to Quillory v27 bot good").line.isEmpty());
    EXPECT_TRUE(robot.ChatLine("Host] good bot").line.isEmpty());
}

TEST_F(PartnerChat, RobotsOwnRepliesGetNoAnswer)
{
    table.seats = {"Host", "AutoPlayer2", "AutoPlayer1", "AutoPlayer3"};
    robot.PartIdx = 3;
    // None of the robots' own reply texts draws an answer, from the partner robot or from this
    // robot's own name, so two robots cannot answer each other without end.
    for (const char* reply : {"Thanks!", "You're welcome.", "Ok, I will not go out.", "Sorry.",
                              "What is this 'Love' you speak of?", "You know it!"}) {
        EXPECT_TRUE(Say("AutoPlayer3", reply).isEmpty()) << reply;
        EXPECT_TRUE(Say("AutoPlayer1", reply).isEmpty()) << reply;
    }
}

TEST_F(PartnerChat, SpeechAndCowbellOnlyForTheHostPartnerWithSoundOn)
{
    // Rows: the host as partner with sound on, the same with sound off, and the partner at seat 3
    // with sound on. Only the first gets speech and cowbell.
    const struct { int partIdx; bool sound; bool effects; } rows[] = {
        {0, true, true}, {0, false, false}, {3, true, false}};
    for (const auto& row : rows) {
        table.seats = {"Host", "AutoPlayer1", "Carol", "Dave"};
        robot.PartIdx = row.partIdx;
        table.sound = row.sound;
        const QString partner = table.seats.at(size_t(row.partIdx));
        AutoStrategy::ChatAnswer bomb = robot.ChatLine("[" + partner + "] Somebody set up us the bomb");
        EXPECT_EQ(bomb.line, "|Chat|All your Book are belong to us!");
        EXPECT_EQ(bomb.speech, row.effects ? "All your base are belong to us!" : "");
        AutoStrategy::ChatAnswer base = robot.ChatLine("[" + partner + "] all your base are belong to us");
        EXPECT_EQ(base.speech, row.effects ? "Somebody set up us the bomb!" : "");
        AutoStrategy::ChatAnswer bell = robot.ChatLine("[" + partner + "] bot more cowbell");
        // The reply line is sent in every row. Only the effects depend on the partner and the
        // sound.
        EXPECT_FALSE(bell.line.isEmpty());
        EXPECT_EQ(bell.cowbell, row.effects);
    }
}

} // namespace
