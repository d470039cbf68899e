#include "gamewindow/Game.h"

#include "widgets/RectangleControl.h"
#include "melding/MeldEstimate.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/HandCanvas.h"

// The initial meld: whether the local hand can reach the round's minimum, and whether the
// local side has made it already.

bool Game::CanMeld(bool withDiscard)
{
    using namespace znkGlobals;
    if (CanPlay)
        return true;
    MeldEstimate::Table t;
    for (const CardID& card : m_hand->Cards)
        t.hand.append(card.Value);
    t.ptp = PtP;
    t.threesChoice = znkGlobals::Options.Threes();
    t.discardsChoice = znkGlobals::Options.Discards();
    t.wildChoice = znkGlobals::Options.WildBook();
    t.withDiscard = withDiscard;
    t.pile = isHost ? int32_t(Discards.size()) : DisCount;
    t.top = Discards.isEmpty() ? 0 : Discards.last();
    return MeldEstimate::Reaches(t) && GoGreen();
}

bool Game::GoGreen()
{
    RectangleControl* marker = TurnColor(0);
    marker->SetFillColor(QColor(0xCC, 0xFF, 0xCC));
    marker->repaint();
    return true;
}

void Game::CheckMeld()
{
    using znkGlobals::Options;
    for (int slot = 0; slot < 12; ++slot) {
        if (Books(slot)->Cards.isEmpty())
            continue;
        CanPlay = true;
        // The Rounds row shows the minimum in the colour of a side that has melded.
        Options.RefreshRounds();
    }
}

int32_t Game::InitialMinimum(int roundsChoice, int round)
{
    return MeldEstimate::Minimum(roundsChoice, round);
}
