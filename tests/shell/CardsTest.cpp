/*
 * Unit tests for the card helpers and the stock: rank, wildness and points per card value, how
 * many decks ShuffleDeck builds, dealing from the top, and when CheckDeck refills the stock from
 * the pile. StockTest points the globals Table and HostSocket at recording objects, so every chat
 * line, empty-pile call and text sent to clients can be checked, and seeds the shuffle so runs
 * repeat. TearDown clears those pointers before the fixture's members are destroyed.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <algorithm>

#include "protocol/cServer.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "support/QuietTable.h"

using namespace znkGlobals;

namespace {

// Keeps each chat line and counts calls that show an empty pile.
struct RecordingTable : QuietTable
{
    void ChatAdd(const QString& line) override { chat.append(line); }
    void ShowNoDiscard() override { ++emptyPiles; }
    QStringList chat;
    int emptyPiles = 0;
};

// Keeps each text the stock code sends instead of sending it.
struct RecordingServer : cServer
{
    void Send(const QString& lines) override { sent.append(lines); }
    QStringList sent;
};

class StockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stock code reads these globals, so each test starts from reset options and an empty
        // stock, pile and player list.
        Options.Reset();
        PlayerList = {};
        RndDeck.clear();
        Discards.clear();
        Table = &table;
        HostSocket = &server;
        SeedShuffle(12345);
    }
    void TearDown() override
    {
        // The globals would otherwise keep pointing at this fixture's members after they are
        // destroyed.
        Table = nullptr;
        HostSocket = nullptr;
        PlayerList = {};
        Options.Reset();
    }
    void Seat(int n)
    {
        // Fills seats 0 to n-1 with names P0, P1, and so on; ShuffleDeck sizes the stock from the
        // seated players.
        for (int i = 0; i < n; ++i)
            PlayerList[i] = QStringLiteral("P%1").arg(i);
    }

    FakePlatform platform;
    RecordingTable table;
    RecordingServer server;
};

} // namespace

TEST(CardsTest, RankAndWild)
{
    // The cases fit four values per rank: value 5 is rank 2 and 45 is rank 12; values 49 to 54 are
    // wild.
    const struct { int value, rank; bool wild; } cases[] = {
        {1, 1, false}, {4, 1, false}, {5, 2, false}, {44, 11, false}, {45, 12, false},
        {48, 12, false}, {49, 13, true}, {52, 13, true}, {53, 14, true}, {54, 14, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RankIndex(c.value), c.rank) << c.value;
        EXPECT_EQ(IsWild(c.value), c.wild) << c.value;
    }
    // 0 and 55 fall outside the card values.
    EXPECT_FALSE(IsCard(0));
    EXPECT_FALSE(IsCard(55));
    EXPECT_FALSE(IsWild(55));
}

TEST(CardsTest, PointsOfEveryValueWithThreesPlayed)
{
    Options.Reset();
    // Choice 0 makes every three worth 5, so values 1 to 4 score like the other low cards here.
    Options.SetCell(ThreesRule, 0, QStringLiteral("0"));
    for (int v = -1; v <= 57; ++v) {
        int expected;
        // Bands: 5 up to value 20, 10 up to 44, 20 for 45 to 52 (ranks 12 and 13), 50 for 53 and
        // 54.
        if (v < 1 || v > 54)
            expected = 0;   // not a card, 55 and 56 included
        else if (v <= 4)
            expected = 5;
        else if (v <= 20)
            expected = 5;
        else if (v <= 44)
            expected = 10;
        else if (v <= 52)
            expected = 20;
        else
            expected = 50;
        EXPECT_EQ(CardPoints(v), expected) << "value " << v;
    }
}

TEST(CardsTest, ThreesFollowTheThreesRule)
{
    // Values 2 and 4 are the black threes and 1 and 3 the red ones; choices 1 to 3 give black 0
    // and red 100, 300 or 500, choices 4 to 6 the same red scores with black at 5.
    const struct { int choice, black, red; } cases[] = {
        {0, 5, 5}, {1, 0, 100}, {2, 0, 300}, {3, 0, 500}, {4, 5, 100}, {5, 5, 300}, {6, 5, 500},
        {7, 0, 0},   // a choice beyond the menu names no text
    };
    for (const auto& c : cases) {
        Options.SetCell(ThreesRule, 0, QString::number(c.choice));
        EXPECT_EQ(CardPoints(2), c.black) << c.choice;
        EXPECT_EQ(CardPoints(4), c.black) << c.choice;
        EXPECT_EQ(CardPoints(1), c.red) << c.choice;
        EXPECT_EQ(CardPoints(3), c.red) << c.choice;
        EXPECT_EQ(CardPoints(5), 5) << "a four is not a three";
    }
    // Reset so later tests don't see the last choice.
    Options.Reset();
}

TEST_F(StockTest, ShuffleBuildsWholeDecksForEachDecksChoice)
{
    // Choice 0 gives one deck per player, 1 one more than that, 2 twice as many; e.g. choice 1
    // with 3 players is 4 decks, 216 cards.
    const struct { int choice, players, decks; } cases[] = {
        {0, 2, 2}, {0, 3, 3}, {0, 4, 4}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {2, 2, 4}, {2, 3, 6}, {2, 4, 8},
    };
    for (const auto& c : cases) {
        PlayerList = {};
        Seat(c.players);
        Options.SetCell(DecksRule, 0, QString::number(c.choice));
        // A stale pile must be emptied by the shuffle.
        Discards = {7, 8};
        table.chat.clear();
        server.sent.clear();
        ShuffleDeck();
        EXPECT_EQ(RndDeck.size(), 54 * c.decks) << c.choice << "/" << c.players;
        EXPECT_TRUE(Discards.isEmpty());
        for (int v = 1; v <= 54; ++v)
            ASSERT_EQ(RndDeck.count(v), c.decks) << "value " << v;
        const QString notice = QStringLiteral("*Shuffling %1 Decks...").arg(c.decks);
        EXPECT_EQ(table.chat, QStringList{notice});
        // The notice goes to local chat and, behind a |Chat| head, to the clients.
        EXPECT_EQ(server.sent, QStringList{QStringLiteral("|Chat|") + notice});
    }
}

TEST_F(StockTest, ShuffleIsNotTheSortedOrderAndDiffersBySeed)
{
    Seat(2);
    Options.SetCell(DecksRule, 0, QStringLiteral("0"));
    ShuffleDeck();
    const auto first = RndDeck;
    // A sorted deck would mean nothing was shuffled.
    EXPECT_FALSE(std::is_sorted(first.begin(), first.end()));
    SeedShuffle(12345);
    ShuffleDeck();
    EXPECT_EQ(RndDeck, first) << "an injected seed makes the shuffle repeatable";
    SeedShuffle(999);
    ShuffleDeck();
    // A different seed must give a different order.
    EXPECT_NE(RndDeck, first);
}

TEST_F(StockTest, DealTakesTheTopAndAnEmptyStockGivesNoCard)
{
    RndDeck = {3, 9, 27};
    // DealCard takes from the end of RndDeck, so 27 is the top.
    EXPECT_EQ(DealCard(), 27);
    EXPECT_EQ(RndDeck, (QVector<int32_t>{3, 9}));
    EXPECT_EQ(DealCard(), 9);
    EXPECT_EQ(DealCard(), 3);
    // An empty stock yields 0, which IsCard rejects.
    EXPECT_EQ(DealCard(), 0);
    EXPECT_TRUE(RndDeck.isEmpty());
}

TEST_F(StockTest, CheckDeck)
{
    // Rule traced by the cases: two or more in the stock is enough with no refill; otherwise the
    // pile is shuffled in only if stock plus pile reaches 3, e.g. 1 and 2 become 3, while 1 and 1
    // or 0 and 2 return false and leave both untouched.
    const struct { int stock, pile; bool result; int stockAfter; bool refilled; } cases[] = {
        {2, 0, true, 2, false}, {2, 40, true, 2, false}, {5, 3, true, 5, false},
        {1, 1, false, 1, false}, {0, 2, false, 0, false}, {0, 0, false, 0, false},
        {1, 5, true, 6, true}, {0, 3, true, 3, true}, {1, 2, true, 3, true},
    };
    for (const auto& c : cases) {
        RndDeck.clear();
        Discards.clear();
        for (int i = 0; i < c.stock; ++i)
            RndDeck.append(10 + i);
        for (int i = 0; i < c.pile; ++i)
            Discards.append(30 + i % 20);
        table.chat.clear();
        table.emptyPiles = 0;
        server.sent.clear();
        const auto pileBefore = Discards;
        EXPECT_EQ(CheckDeck(), c.result) << c.stock << "/" << c.pile;
        EXPECT_EQ(RndDeck.size(), c.stockAfter) << c.stock << "/" << c.pile;
        // A refill chats the notice, sends it and an empty-pile DisC line, and shows the empty
        // pile once.
        if (c.refilled) {
            EXPECT_TRUE(Discards.isEmpty());
            const QString notice = QStringLiteral("*Shuffling %1 Discards...").arg(c.pile);
            EXPECT_EQ(table.chat, QStringList{notice});
            EXPECT_EQ(server.sent, (QStringList{QStringLiteral("|Chat|") + notice, QStringLiteral("|DisC|0|0")}));
            EXPECT_EQ(table.emptyPiles, 1);
            // Every former discard is in the stock.
            for (int v : pileBefore)
                EXPECT_GE(RndDeck.count(v), pileBefore.count(v));
        } else {
            // Without a refill nothing moves and nothing is announced.
            EXPECT_EQ(Discards, pileBefore);
            EXPECT_TRUE(table.chat.isEmpty());
            EXPECT_TRUE(server.sent.isEmpty());
        }
    }
}
