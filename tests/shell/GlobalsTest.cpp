/*
 * Unit tests for shell helpers in znkGlobals: private-address checks, version text, reading a
 * leading integer, case-blind text comparison, the rule menu texts, and which sounds PlaySnd lets
 * through under the two sound switches.
 */
#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"

using namespace znkGlobals;

TEST(GlobalsTest, PrivateIP)
{
    const struct { const char* address; bool priv; } cases[] = {
        {"10.0.0.1", true}, {"10.anything", true}, {"172.16.0.1", true}, {"172.31.255.255", true},
        {"172.15.0.1", false}, {"172.32.0.1", false}, {"192.168.1.1", true}, {"192.169.1.1", false},
        {"127.0.0.1", true}, {"127.0.0.2", false}, {"", false}, {"host.example", false},
        {"8.8.8.8", false}, {"010.1.2.3", true}, {"172.16x.0.1", true}, {"192", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrivateIP(QString::fromLatin1(c.address)), c.priv) << c.address;
}

TEST(GlobalsTest, GetVersion)
{
    // The parts are joined as digits and a zero last part is dropped: 3,1,0 gives 31 but 3,1,2
    // gives 312, and 10,2,0 and 1,0,2 both give 102.
    EXPECT_EQ(GetVersion(3, 1, 0), "31");
    EXPECT_EQ(GetVersion(3, 1, 2), "312");
    EXPECT_EQ(GetVersion(1, 0, 2), "102");
    EXPECT_EQ(GetVersion(10, 2, 0), "102");
    EXPECT_EQ(GetVersion(), "27");
}

TEST(GlobalsTest, LeadingNumber)
{
    // Leading spaces and a plus sign are accepted, reading stops at the first non-digit, a field
    // with no digits gives 0, and values past the int range clamp to its ends.
    const struct { const char* field; int value; } cases[] = {
        {"23", 23}, {"23Play", 23}, {"Out", 0}, {"", 0}, {"-5", -5}, {" 7", 7}, {"0/100", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"+4x", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(QString::fromLatin1(c.field)), c.value) << c.field;
}

TEST(GlobalsTest, SameTextIgnoresCase)
{
    EXPECT_TRUE(SameText("Bob", "bOB"));
    EXPECT_FALSE(SameText("Bob", "Bobby"));
    EXPECT_TRUE(ContainsText("a Discards line", "discards"));
}

TEST(GlobalsTest, RuleTableTexts)
{
    // Item count of each rule, in table order.
    const int counts[] = {3, 2, 2, 7, 8, 4, 4, 3, 4, 3, 3};
    for (int i = 0; i < RuleCount; ++i)
        EXPECT_EQ(RuleTable[i].items.size(), counts[i]) << RuleTable[i].name;
    EXPECT_EQ(RuleItemText(DecksRule, 2), "Players x2");
    EXPECT_EQ(RuleItemText(DiscardsRule, 7), "Draw All");
    EXPECT_EQ(RuleItemText(PlayersRule, 3), "Partners");
    EXPECT_EQ(RuleItemText(AutoSpeedRule, 1), "Mountain Blend");
    // An item or rule index beyond the table gives empty text.
    EXPECT_EQ(RuleItemText(DecksRule, 3), "");
    EXPECT_EQ(RuleItemText(11, 0), "");
}

TEST(GlobalsTest, PlaySndRespectsTheSwitches)
{
    FakePlatform platform;
    const Sound* effects[] = {Assets::Discardfx(), Assets::Glassfx()};
    const Sound* others[] = {Assets::Overfx(), Assets::Enterfx(), Assets::Outfx(), Assets::Dealfx(),
                             Assets::Turnfx(), Assets::Shufflefx(), Assets::Playfx(), Assets::AOOGA(),
                             Assets::Cowbell()};
    // SndOn off silences everything; with it on, SndFX gates only the two effect sounds.
    const struct { bool on, fx; bool effectsPlay, othersPlay; } cases[] = {
        {false, false, false, false}, {false, true, false, false},
        {true, false, false, true}, {true, true, true, true},
    };
    for (const auto& c : cases) {
        SndOn = c.on;
        SndFX = c.fx;
        platform.sounds.clear();
        for (const Sound* s : effects)
            PlaySnd(s);
        for (const Sound* s : others)
            PlaySnd(s);
        const size_t expected = (c.effectsPlay ? 2 : 0) + (c.othersPlay ? 9 : 0);
        EXPECT_EQ(platform.sounds.size(), expected) << c.on << c.fx;
    }
    // The switches are globals, so they are turned off for later tests.
    SndOn = false;
    SndFX = false;
}
