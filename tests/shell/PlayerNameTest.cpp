#include <gtest/gtest.h>

#include "shell/NameScores.h"
#include "shell/PlayerName.h"
#include "shell/znkGlobals.h"
#include "support/QtPrint.h"

namespace {

// Same, Key and the table's one comparison agree on every pair: one name whatever its capitals,
// accented Latin-1 letters included; different names stay different.
TEST(PlayerName, SameAndKeyAgree)
{
    const QChar E(0xC9), e(0xE9), A(0xC0), a(0xE0), O(0xD6), o(0xF6);
    const struct
    {
        QString a;
        QString b;
        bool same;
    } cases[] = {
        {"Joe1", "Joe1", true},
        {"Joe1", "JOE1", true},
        {"Joe1", "jOE1", true},
        {"JOE1", "joe1", true},
        {QString(E) + "lodie", QString(e) + "lodie", true},
        {QString(E) + "LODIE", QString(e) + "lodie", true},
        {QString("Ren") + e + " " + A + "x", QString("REN") + E + " " + a + "X", true},
        {QString("Z") + o + "e", QString("Z") + O + "E", true},
        {"Joe1", "Joe2", false},
        {"Joe1", "Joe", false},
        {"Joe1", "Joe1 ", false},
        {QString(E) + "lodie", "Elodie", false},        // the accent is part of the name
        {QString(e) + "lodie", "elodie", false},
        {"", "Joe1", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + QStringLiteral(" / ") + c.b).toStdString());
        EXPECT_EQ(PlayerName::Same(c.a, c.b), c.same);
        EXPECT_EQ(PlayerName::Same(c.b, c.a), c.same);
        EXPECT_EQ(PlayerName::Key(c.a) == PlayerName::Key(c.b), c.same);
        EXPECT_EQ(znkGlobals::SameText(c.a, c.b), c.same);
    }
}

// Same folds without making the key; for every character of the first plane it agrees with Key.
TEST(PlayerName, SameAgreesWithKeyForEveryCharacter)
{
    QStringList disagree;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QString c{QChar(char16_t(u))};
        for (const QString& other : {PlayerName::Key(c), c.toUpper(), c.toLower(), QString(QChar(char16_t(u + 1)))}) {
            if (PlayerName::Same(c, other) != (PlayerName::Key(c) == PlayerName::Key(other)))
                disagree << QString::number(uint(u), 16);
        }
    }
    EXPECT_EQ(disagree, QStringList{});
}

// A name's total is one total under any capitals, and shows under the spelling last written.
TEST(NameScores, OneTotalPerNameShownAsLastWritten)
{
    NameScores scores{{"Joe1", 120}, {"Ann", 80}};
    EXPECT_TRUE(scores.contains("JOE1"));
    EXPECT_EQ(scores.value("jOE1"), 120);
    EXPECT_EQ(scores.value("Bob", -5), -5);
    scores.insert("JOE1", scores.value("joe1") + 30);
    EXPECT_EQ(scores.size(), 2);
    EXPECT_EQ(scores.Shown(), (QMap<QString, int32_t>{{"JOE1", 150}, {"Ann", 80}}));
}

} // namespace
