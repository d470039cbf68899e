#include "gamewindow/Game.h"

#include "shell/AppMenus.h"
#include "gamewindow/LoginHooks.h"
#include "melding/BookRules.h"
#include "melding/MoveCheck.h"
#include "shell/MenuItem.h"
#include "widgets/FootCanvas.h"

// The table as the host's connections see it.

static_assert(ServerTable::RowBooks == BookRules::Slots);

namespace {

int Choice(MenuItem* rule)
{
    return rule ? rule->TagNumber() : 0;
}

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

int Game::BlackBooksChoice() const { return Choice(AppMenus::BlackOption()); }

int Game::RedBooksChoice() const { return Choice(AppMenus::RedOption()); }

int Game::WildBookChoice() const { return Choice(AppMenus::WildOption()); }

int Game::JoinsChoice() const { return Choice(AppMenus::JoinOption()); }

PlixSocket* Game::LobbyLink() const { return LoginHooks::Current() ? LoginHooks::Current()->PlixSock() : nullptr; }
