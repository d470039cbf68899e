/*
 * Sets the book requirements and which book slots take cards, and tells whether a seat's row meets
 * the black and red book requirements. SetRBWP stores the rules in the shared options, updates the
 * first book of each seat, then hands on to ShowPartners, which enables or disables the rows of
 * seats 1 and 3. SetLocalRBWP feeds SetRBWP from the menu choices. HasRedBlack tallies a seat's
 * row through BookRules and checks both counts with HasBlack and HasRed.
 */
#include "gamewindow/Game.h"

#include "shell/AppMenus.h"
#include "melding/BookRules.h"
#include "shell/MenuItem.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"

void Game::SetRBWP(int black, int red, int wild, bool partners)
{
    znkGlobals::Options.SetBookRules(black, red, wild);

    const bool open = znkGlobals::Options.FirstSlotOpen();
    for (int seat = 0; seat < Seats; ++seat) {
        // Books are numbered twelve per seat, so 12 * seat is the first slot of that seat's row:
        // seat 2 gives book 24.
        BookCanvas* book = Books(12 * seat);
        book->LockLeft = wild > 0;
        book->Enabled = open;
        book->Update();
    }
    ShowPartners(partners);
}

void Game::ShowPartners(bool on)
{
    // A partnership keeps its books in the row of seat 0 or 2.
    const bool firstOpen = znkGlobals::Options.FirstSlotOpen();
    for (int seat : {1, 3}) {
        for (int slot = 0; slot < 12; ++slot) {
            BookCanvas* book = Books(12 * seat + slot);
            // With partners on, every slot of seats 1 and 3 is disabled; otherwise slot 0 follows
            // FirstSlotOpen and slots 1 to 11 are enabled.
            book->Enabled = !on && (slot > 0 || firstOpen);
            book->Update();
        }
    }
}

void Game::SetLocalRBWP()
{
    // A missing menu item counts as 0.
    auto choice = [](const MenuItem* rule) { return rule ? rule->TagNumber() : 0; };
    SetRBWP(choice(AppMenus::BlackOption()), choice(AppMenus::RedOption()), choice(AppMenus::WildOption()),
            znkGlobals::Partners);
}

bool Game::HasBlack(int32_t n) const
{
    return BookRules::Meets(znkGlobals::Options.BlackBooks(), n);
}

bool Game::HasRed(int32_t n) const
{
    return BookRules::Meets(znkGlobals::Options.RedBooks(), n);
}

bool Game::HasRedBlack(const QString& name) const
{
    using namespace znkGlobals;
    const int seat = SeatOf(name);
    // An unknown name meets no requirement.
    if (seat < 0)
        return false;
    const int row = BookRules::Row(seat, Partners);
    QVector<const BookRecord*> books;
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        books.append(Books(row * BookRules::Slots + slot));
    const BookRules::Tally t = BookRules::Count(books);
    return HasBlack(t.black) && HasRed(t.red);
}
