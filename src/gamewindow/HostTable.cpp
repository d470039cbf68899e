/*
 * Answers the robots' RobotTable questions for the hosting copy from the shared znkGlobals state
 * and the Game window's controls. Answers that need the window first check Game::Exists(). When
 * there is no window or the control is missing, they give 0, an empty string or false.
 */
#include "gamewindow/HostTable.h"

#include "gamewindow/Game.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"

const HostTable& HostTable::Get()
{
    // A function-local static: one instance, built on the first call and shared by every caller.
    static const HostTable table;
    return table;
}

const RuleCells& HostTable::Rules() const
{
    return znkGlobals::Options;
}

int32_t HostTable::PtP() const
{
    // 0 while no Game window exists.
    return Game::Exists() ? Game::Instance()->PtP : 0;
}

const QVector<int32_t>& HostTable::Discards() const
{
    return znkGlobals::Discards;
}

bool HostTable::Partners() const
{
    return znkGlobals::Partners;
}

bool HostTable::RoundOn() const
{
    return znkGlobals::RoundOn;
}

bool HostTable::SoundOn() const
{
    return znkGlobals::SndOn;
}

int HostTable::SeatOf(const QString& name) const
{
    return znkGlobals::SeatOf(name);
}

QString HostTable::SeatLabel(int seat) const
{
    const PlayerText* label = Game::Exists() ? Game::Instance()->PlayerName(seat) : nullptr;
    return label ? label->text() : QString();
}

int HostTable::SeatCards(int seat) const
{
    if (!Game::Exists())
        return 0;
    const Game* game = Game::Instance();
    // Seat 0 is counted from this copy's hand; every other seat from its foot canvas.
    if (seat == 0)
        return int(game->Hand()->Cards.size());
    const FootCanvas* foot = game->Foot(seat);
    return foot ? int(foot->Cards.size()) : 0;
}

bool HostTable::FootTaken(int seat) const
{
    const FootCanvas* foot = Game::Exists() ? Game::Instance()->Foot(seat) : nullptr;
    // A missing foot gives false, so it never reads as taken.
    return foot && !foot->Enabled;
}

int32_t HostTable::Booked(int book) const
{
    const BookCanvas* b = Game::Exists() ? Game::Instance()->Books(book) : nullptr;
    return b ? b->Booked : 0;
}
