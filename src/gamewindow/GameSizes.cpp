#include "gamewindow/Game.h"

#include <QScrollBar>

#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "shell/AnchorPane.h"
#include "shell/EdgeLocks.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

// One table size: everything SetSizePref moves. Window coordinates, pixels.
struct TableSize
{
    int leastScreen;          // main-screen height it needs
    int width, height;        // the window
    int cardW, cardH;         // every seat panel and book
    int rowTop0, rowStep;     // seat 0's row top, and up to the next seat
    int footLeft;
    int bookGap;              // between two books (after the seat panel it is always 9)
    int turnWidth;
    int topTurnLift;          // seat 3's turn strip above its row
    int hostMsgWidth, scoreMsgWidth;
    int strikeDown, strikeX1, strikeX2;
    int handTop, handWidth, handScrollWidth;
    int chatTop, chatHeight;
};

constexpr TableSize kSizes[] = {
    {0, 628, 517, 43, 60, 243, 75, 7, 4, 619, 16, 378, 85, 29, 4, 621, 310, 512, 538, 411, 80},
    {700, 818, 592, 57, 76, 292, 92, 6, 5, 811, 17, 508, 147, 36, 3, 813, 376, 702, 727, 477, 89},
    {768, 1000, 650, 71, 90, 334, 106, 6, 5, 993, 17, 690, 147, 42, 3, 995, 434, 880, 909, 535, 89},
};
constexpr int kGapAfterFoot = 9;
constexpr int kMaxSide = 2048;

void SetTop(QWidget* w, int top)
{
    w->move(w->x(), top);
}

} // namespace

bool Game::SetSizePref(int size)
{
    using znkGlobals::BigGame;
    if (size < 0 || size > 2)
        return false;
    const TableSize& t = kSizes[size];
    if (Platform::Get().MainScreenHeight() < t.leastScreen) {
        Platform::Get().Beep();
        return false;
    }
    // Every redraw below sizes its cards by it.
    BigGame = size;

    for (int i = 0; i < 3; ++i)
        SizePref(i)->SetChecked(i == size);

    // Released until Event_Resized, so the new window height leaves the two where they are put.
    EdgeLocks::SetLockBottom(m_options, false);
    EdgeLocks::SetLockBottom(m_chat, false);

    m_chat->setGeometry(m_chat->x(), t.chatTop, m_chat->width(), t.chatHeight);
    m_options->setGeometry(m_options->x(), m_chat->y(), m_options->width(), m_chat->height());

    m_hand->setGeometry(m_hand->x(), t.handTop, t.handWidth, m_hand->height());
    m_handScroll->setGeometry(m_handScroll->x(), t.handTop + 85, t.handScrollWidth, m_handScroll->height());
    m_hand->SetScroll();

    SetTop(m_discard, m_hand->y());
    // Draw lies on the pile, so its place is the pile's.
    m_draw->move(m_draw->x(), 60);

    int y = t.rowTop0;
    for (int i = 0; i < Seats; ++i) {
        FootCanvas* foot = m_foot[i];
        foot->setGeometry(t.footLeft, y, t.cardW, t.cardH);
        foot->Update();

        RectangleControl* turn = m_turnColor[i];
        turn->setGeometry(turn->x(), y - (i == 3 ? t.topTurnLift : 16), t.turnWidth, turn->height());

        SetTop(m_playerName[i], y - 15);

        StaticText* host = m_hostMsg[i];
        host->setGeometry(host->x(), y - 15, t.hostMsgWidth, host->height());
        StaticText* score = m_scoreMsg[i];
        score->setGeometry(host->x() + host->width() + 6, y - 15, t.scoreMsgWidth, score->height());

        m_strike[i]->SetPoints(t.strikeX1, y + t.strikeDown, t.strikeX2, y + t.strikeDown);

        int left = foot->x() + t.cardW + kGapAfterFoot;
        for (int j = 0; j < 12; ++j) {
            BookCanvas* book = m_books[12 * i + j];
            if (j > 0)
                left += t.cardW + t.bookGap;
            book->setGeometry(left, y, t.cardW, t.cardH);
            book->Update();
        }
        y -= t.rowStep;
    }

    // The limits go last, so the window never passes through a clamped size on its way
    // (a resize in between would bring the bottom locks back too early).
    SetPosition(12, 48);
    const QSize before = Content()->size();
    SetLimits(0, 0, kMaxSide, kMaxSide);
    SetSize(t.width, t.height);
    SetLimits(Width(), Height(), kMaxSide, kMaxSide);
    // A window already at the table's size gets no Resized from the window layer.
    if (before == QSize(t.width, t.height))
        Event_Resized();
    return true;
}

void Game::Event_Resized()
{
    m_chat->Resized();
    m_options->scrollToTop();
    update();
    Content()->update();
    EdgeLocks::SetLockBottom(m_chat, true);
    EdgeLocks::SetLockBottom(m_options, true);
}
