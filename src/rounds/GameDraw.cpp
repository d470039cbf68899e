#include "gamewindow/Game.h"

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/RectangleControl.h"
#include "protocol/GameLine.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/HandCanvas.h"

// The local player's two cards from the stock: dealt on the host, asked of it on a joined copy.

void Game::DrawTwo()
{
    using namespace znkGlobals;
    m_draw->setEnabled(false);
    if (TurnIdx != 0)
        return;
    const QColor reachable(0xCC, 0xFF, 0xCC);
    bool rowEmpty = true;
    for (int slot = 0; slot < 12; ++slot)
        rowEmpty = rowEmpty && Books(slot)->Cards.isEmpty();
    // The marker judged the hand before the draw; it is judged again with the new cards.
    if (!CanPlay && TurnColor(0)->FillColor() == reachable && rowEmpty) {
        TurnColor(0)->SetFillColor(QColor(0xFF, 0xFF, 0xCC));
        TurnColor(0)->repaint();
    }
    if (isHost) {
        m_draw->hide();
        PlaySnd(Assets::Dealfx());
        // The turn's start left two cards in the stock; a second draw finds what is left.
        for (int k = 0; k < 2 && !RndDeck.isEmpty(); ++k)
            m_hand->Add(DealCard());
        m_hand->Sort(false);
        CanMeld(false);
        SendHandCount(TurnIdx);
    } else {
        ClientSend(GameLine::Draw());
    }
    HostMsg(0)->setText(QStringLiteral("[ Your Turn ]"));
}
