/*
 * Turns a press on the hand strip into a card index, refreshes the turn prompt, and passes the
 * selection to HandSelection::Press. Press also gets a snapshot of the pick-up state, the
 * initial-meld state and the own row's points. If Press withdraws a waiting pick-up, the pile
 * image and the draw control are restored here.
 */
#include "gamewindow/Game.h"

#include <QScrollBar>

#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "melding/HandSelection.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"

// A press on the hand: the turn prompt again, then the selection.

bool Game::Hand_MouseDown(int x, int)
{
    using namespace znkGlobals;
    HandCanvas* hand = m_hand;
    const int n = int(hand->Cards.size());
    const int first = m_handScroll ? m_handScroll->value() : 0;
    // Presses beyond Strip times the visible cards plus 56 fall past the last card and are
    // ignored.
    if (!RoundOn || n == 0 || x > HandRecord::Strip * (n - first) + 56)
        return true;

    const bool drawOffered = !m_draw->isHidden() && m_draw->isEnabled();
    if (TurnIdx != 0) {
        // Between a discard and the next turn nobody is named.
        if (!WhoTurn.isEmpty())
            HostMsg(0)->setText(QStringLiteral("[ ") + WhoTurn + QStringLiteral("'s Turn ]"));
    } else if (!WhoTurn.isEmpty() && WhoTurn == PlayerName(0)->text()) {
        HostMsg(0)->setText(drawOffered ? QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]")
                                        : QStringLiteral("[ Your Turn ]"));
    }

    HandSelection::Table t;
    t.pickUpPending = PlayDiscard;
    t.canPlay = CanPlay;
    t.ptp = PtP;
    for (int slot = 0; slot < 12; ++slot)
        t.rowPoints += Books(slot)->Points;
    t.top = Discards.isEmpty() ? 0 : Discards.last();
    t.threesPlay = znkGlobals::Options.ThreesPlay();
    // x maps to a strip index offset by the cards scrolled away and is clamped to the last card;
    // with Strip 20, x 75 and first 3 the index is 6.
    const int index = std::min(x / HandRecord::Strip + first, n - 1);
    if (HandSelection::Press(*hand, index, t) == HandSelection::Outcome::PickUpWithdrawn) {
        // The pile shows the top's image from TheDeck, or nothing when the pile is empty or the
        // top is out of range.
        m_discard->SetBackdrop(t.top > 0 && t.top < TheDeck.size() ? TheDeck[t.top] : nullptr);
        PlayDiscard = false;
        if (m_draw->isEnabled())
            m_draw->show();
    }
    hand->Update();
    return false;
}
