/*
 * Answers the host's table queries for this window. A meld is applied through AddBook and cut down
 * to its applied and refused flags. Pick-up, meld and discard judgments pass MoveCheck the seat's
 * foot, its side's books and the meld minimum PtP. The lobby link comes from the current Login
 * window, or is null without one.
 */
#include "gamewindow/Game.h"

#include "gamewindow/LoginHooks.h"
#include "melding/BookRules.h"
#include "melding/MoveCheck.h"
#include "widgets/FootCanvas.h"

// The table as the host's connections see it.

static_assert(ServerTable::RowBooks == BookRules::Slots);

namespace {

// Braces fill MeldResult in order: applied first, then refused.
ServerTable::MeldResult Result(const Game::Meld& meld)
{
    return {meld.applied, meld.refused};
}

} // namespace

ServerTable::MeldResult Game::ApplyMeld(const QString& data) { return Result(AddBook(data)); }

ServerTable::MeldResult Game::ApplyMeld(const GameLine::BookData& meld) { return Result(AddBook(meld)); }

bool Game::JudgePickUp(int seat, const QString& rest, const QString& sender) const
{
    return MoveCheck::JudgePickUp(*Foot(seat), SideBooks(seat), PtP, rest, sender);
}

MoveVerdict::Meld Game::JudgeMeld(int seat, int slot, const QVector<int32_t>& cards) const
{
    return MoveCheck::JudgeMeld(*Foot(seat), SideBooks(seat), PtP, slot, cards);
}

MoveVerdict::Discard Game::JudgeDiscard(int seat, const QString& data) const
{
    return MoveCheck::JudgeDiscard(*Foot(seat), SideBooks(seat), PtP, data);
}

int Game::PickUpExtra(int below) const { return MoveCheck::PickUpExtra(below); }

// Null whenever no Login window is open.
PlixSocket* Game::LobbyLink() const { return LoginHooks::Current() ? LoginHooks::Current()->PlixSock() : nullptr; }
