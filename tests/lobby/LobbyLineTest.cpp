#include <gtest/gtest.h>

#include "lobby/LobbyLine.h"

namespace {

using Kind = LobbyLine::Kind;
using Refusal = LobbyLine::Refusal;

TEST(LobbyLineTest, EveryCommandWordHasItsKind)
{
    const struct
    {
        const char* word;
        Kind kind;
    } cases[] = {{"Online", Kind::Online}, {"LineMe", Kind::LineMe}, {"NoLine", Kind::NoLine},
                 {"HostMe", Kind::HostMe}, {"NoHost", Kind::NoHost}, {"Status", Kind::Status},
                 {"RdBkWi", Kind::RdBkWi}, {"Playrs", Kind::Playrs}, {"Hoster", Kind::Hoster},
                 {"ChatMe", Kind::ChatMe}, {"NoChat", Kind::NoChat}, {"ChatNo", Kind::ChatNo},
                 {"Pageer", Kind::Pageer}, {"pCount", Kind::PCount}, {"GameOn", Kind::GameOn},
                 {"AdChat", Kind::AdChat}};
    for (const auto& c : cases)
        EXPECT_EQ(LobbyLine::KindOf(QLatin1String(c.word)), c.kind) << c.word;
}

TEST(LobbyLineTest, OnlyTheExactWordCounts)
{
    for (const char* word : {"", "PCount", "online", "Online ", "HostM", "HostMe|", "Err:Dup"})
        EXPECT_EQ(LobbyLine::KindOf(QLatin1String(word)), Kind::Unknown) << word;
}

TEST(LobbyLineTest, RefusalCodes)
{
    EXPECT_EQ(LobbyLine::RefusalOf(QStringLiteral("Dup")), Refusal::NameInUse);
    EXPECT_EQ(LobbyLine::RefusalOf(QStringLiteral("Wal")), Refusal::Blocked);
    EXPECT_EQ(LobbyLine::RefusalOf(QStringLiteral("New")), Refusal::OldVersion);
    EXPECT_EQ(LobbyLine::RefusalOf(QStringLiteral("Two")), Refusal::Twice);
    EXPECT_EQ(LobbyLine::RefusalOf(QStringLiteral("Ban")), Refusal::Banned);
    for (const char* code : {"", "Ful", "Max", "dup", "Dup2"})
        EXPECT_EQ(LobbyLine::RefusalOf(QLatin1String(code)), Refusal::Other) << code;
}

} // namespace
