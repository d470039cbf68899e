#pragma once

#include "assets/Assets.h"
#include "protocol/HostHarness.h"
#include "widgets/RulesList.h"

// The table of the melding tests: the host's table of the protocol tests, with helpers to lay
// books, fill seat records and hands, and hear the sounds played.
class TableTest : public hostharness::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        znkGlobals::SndOn = true;
        znkGlobals::SndFX = true;
        znkGlobals::Options.SetCell(2, 3, QStringLiteral("0"));
        znkGlobals::Options.SetCell(5, 0, QStringLiteral("0"));
        znkGlobals::Options.SetCell(5, 3, QStringLiteral("0"));
        platform.sounds.clear();
    }
    void TearDown() override
    {
        znkGlobals::SndOn = false;
        znkGlobals::SndFX = false;
        game->CanPlay = false;
        HostTest::TearDown();
    }

    // A copy that joined a host: the same table, but no seat records to check against.
    void AsJoined() { znkGlobals::isHost = false; }

    BookCanvas* Book(int row, int slot) { return game->Books(row * 12 + slot); }
    void Lay(int row, int slot, const QVector<int32_t>& cards, int32_t mark = 0)
    {
        BookCanvas* b = Book(row, slot);
        for (int32_t c : cards)
            b->add(c);
        b->CardStart = mark;
    }
    void Hold(int seat, const QVector<int32_t>& cards)
    {
        for (int32_t c : cards)
            game->Foot(seat)->Add(c);
    }
    void InHand(const QVector<int32_t>& cards)
    {
        for (int32_t c : cards)
            game->Hand()->Add(c);
        game->Hand()->Sort(true);
    }
    int Plays(const Sound* s) const
    {
        return int(std::count(platform.sounds.begin(), platform.sounds.end(), s));
    }
    QStringList ChatLines() const { return Chat().split(u'\n', Qt::SkipEmptyParts); }
};

// Card values by rank (3 .. A, then 2) and suit 0..3 (hearts, clubs, diamonds, spades).
inline int32_t Card(int rankIndex, int suit = 0)
{
    return 4 * (rankIndex - 1) + 1 + suit;
}
namespace rank {
constexpr int Three = 1, Four = 2, Five = 3, Six = 4, Seven = 5, Eight = 6, Nine = 7, Ten = 8, Jack = 9, Queen = 10,
              King = 11, Ace = 12, Two = 13;
}
constexpr int32_t BlackJoker = 53;
constexpr int32_t RedJoker = 54;
