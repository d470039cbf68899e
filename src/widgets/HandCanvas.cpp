/*
 * Draws the HandRecord's cards as a fan and keeps the window's scroll bar in step with the hand.
 * Every change through Add, Reset or Remove refits the bar with SetScroll, which redraws, and
 * moving the bar redraws from its value. Clicks are passed on as the MouseDown signal for the
 * window to resolve.
 */
#include "widgets/HandCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "assets/Assets.h"
#include "shell/znkGlobals.h"
#include "widgets/CardFaces.h"
#include "widgets/FootCanvas.h"

HandCanvas::HandCanvas(QWidget* parent) : BackdropCanvas(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(512, 96);
    Update();
}

void HandCanvas::Add(int32_t value)
{
    // Only an accepted card refits the bar; a rejected value changes nothing and draws nothing.
    if (AddCard(value))
        SetScroll();
}

void HandCanvas::Reset()
{
    Clear();
    SetScroll();
}

void HandCanvas::Remove()
{
    if (RemoveSelected())
        SetScroll();
}

void HandCanvas::Sort(bool clearMarks)
{
    SortCards(clearMarks);
    Update();
}

void HandCanvas::SetScroll()
{
    if (Scroll) {
        const int max = ScrollMaximum(znkGlobals::BigGame);
        // Setting the maximum first keeps a hidden bar's value inside the range, and its
        // value change redraws once more; the final Update below is the one that counts.
        const QSignalBlocker quiet(Scroll);
        Scroll->setMaximum(max);
        Scroll->setVisible(max > 0);
    }
    Update();
}

void HandCanvas::SetScrollBar(QScrollBar* bar)
{
    // Drops every connection from the old bar to this canvas, so a replaced bar no longer triggers
    // redraws.
    if (Scroll)
        disconnect(Scroll, nullptr, this, nullptr);
    Scroll = bar;
    if (Scroll)
        connect(Scroll, &QScrollBar::valueChanged, this, [this] { Update(); });
}

QColor HandCanvas::Ground() const
{
    return BackColor;
}

void HandCanvas::Draw(QPainter& p)
{
    const int w = width();
    const int h = height();

    if (Cards.isEmpty()) {
        const bool drawShown = DrawButton && !DrawButton->isHidden();
        const bool footWaits = OwnFoot && OwnFoot->Enabled;
        const QPixmap* none = Assets::NoHand();
        // The no-hand picture shows only when neither the draw button nor a waiting foot offers
        // more cards; its right edge sits at the panel's middle.
        if (!drawShown && !footWaits && none && !none->isNull())
            p.drawPixmap(w / 2 - none->width(), 3, *none);
    } else {
        const bool scrolled = Scroll && !Scroll->isHidden();
        // The bar's value is the index of the first card shown, clamped into the hand.
        const int first = Scroll ? qBound(0, Scroll->value(), int(Cards.size()) - 1) : 0;
        const int lift = scrolled ? 10 : 0;
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = first; i < Cards.size(); ++i) {
            const CardID& card = Cards[i];
            // For example, with first 3, card 5 is drawn at x 32.
            const int x = (i - first) * Strip;
            if (x >= w)
                break;   // nothing of it would show
            if (card.Selected) {
                const QPixmap grey = CardFaces::Greyed(card.Value);
                if (!grey.isNull())
                    p.drawPixmap(x, 0, grey);
            } else if (znkGlobals::IsCard(card.Value) && card.Value < znkGlobals::TheDeck.size()) {
                if (const QPixmap* face = znkGlobals::TheDeck[card.Value])
                    p.drawPixmap(x, 0, *face);
            }
            if (card.Mark) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x00, 0x00, 0xFF));
                // The dot sits near the bottom-left corner, 10 pixels higher while the scroll bar
                // is shown.
                p.drawEllipse(x + 4, h - 8 - lift, 5, 5);
            }
        }
    }
}

void HandCanvas::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT MouseDown(int(event->position().x()), int(event->position().y()));
}
