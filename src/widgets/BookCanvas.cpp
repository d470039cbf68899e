/*
 * A book slot that is at once a BookRecord (its cards) and a BackdropCanvas (its picture): each
 * card change goes through the record, then Update recomputes Booked and redraws Img. Draw picks
 * one of three pictures by card count: an empty frame, a filled complete book with its count, or
 * an open stack laid out by Hang. On the host, a removed card goes to the seat panel in Feet that
 * TakeBackSeat picks.
 */
#include "widgets/BookCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shell/znkGlobals.h"
#include "widgets/CardFaces.h"
#include "widgets/FootCanvas.h"

BookCanvas::BookCanvas(int index, QWidget* parent) : BackdropCanvas(parent), Index(index)
{
    setFocusPolicy(Qt::NoFocus);
    resize(43, 60);
    // Drawn once at the initial size so Img holds the empty slot before any card arrives.
    Update();
}

bool BookCanvas::add(int32_t value)
{
    // A card the record refuses leaves the picture untouched.
    if (!BookRecord::add(value))
        return false;
    Update();
    return true;
}

bool BookCanvas::remove(int32_t index)
{
    if (index < 0 || index >= Cards.size())
        return false;
    const int32_t v = Cards[index];
    if (znkGlobals::isHost) {
        // When the seat is out of range or its Feet entry is null, the card is still removed but
        // goes to no seat record.
        const int seat = TakeBackSeat(Row(), znkGlobals::TurnIdx, znkGlobals::Partners);
        if (seat >= 0 && seat < int(Feet.size()) && Feet[seat])
            Feet[seat]->Add(v);
    }
    BookRecord::remove(index);
    Update();
    return true;
}

void BookCanvas::Update()
{
    // The scoring reads the state whether or not anyone sees the slot.
    Booked = Completion();
    BackdropCanvas::Update();
}

QColor BookCanvas::Ground() const
{
    return Qt::white;
}

void BookCanvas::Draw(QPainter& p)
{
    const int w = width();
    const int h = height();
    const int size = znkGlobals::BigGame;
    const int n = Cards.size();
    QFont font(QStringLiteral("Comic Sans MS"));
    // Text is 14 pixels at BigGame 2 and 12 otherwise.
    const int ts = size == 2 ? 14 : 12;
    font.setPixelSize(ts);
    p.setFont(font);
    const QColor grey(0xC8, 0xC8, 0xC8);

    if (n == 0) {
        p.setPen(grey);
        p.drawRect(0, 0, w - 1, h - 1);
        p.drawText(3, ts, Label(Slot(), IsWildBook, Enabled, true));
    } else if (n >= Complete) {
        p.setPen(grey);
        p.drawRect(0, 0, w - 1, h - 1);
        p.fillRect(1, 1, w - 2, h - 2, QColor(FillColour(Booked)));
        p.setPen(Qt::white);
        p.drawText(3, ts, Label(Slot(), IsWildBook, Enabled, false));
        QFont small = font;
        small.setPixelSize(size == 2 ? 12 : size == 1 ? 10 : 9);
        p.setFont(small);
        const QString count = QString::number(n);
        // The count is roughly centred, starting 3 pixels left of the middle per digit.
        p.drawText(w / 2 - 3 * count.size(), h / 2 + 4, count);
    } else {
        const Stack stack = Hang(n, h, size);
        for (int i = 0; i < n; ++i) {
            // Every card but the last shows only its top strip.
            const QPixmap pic = i + 1 < n ? CardFaces::InBook(Cards[i], stack.face, stack.step) : CardFaces::Scaled(Cards[i], stack.face);
            if (!pic.isNull())
                p.drawPixmap(0, i * stack.step, pic);
        }
    }
}

BookCanvas::Stack BookCanvas::Hang(int n, int slotHeight, int size)
{
    const double scale = size == 2 ? 1.0 : size == 1 ? 0.8 : 0.6;
    double height = CardFaces::Height * scale;
    // n cards need n-1 rank strips plus one full index: in a 60-pixel slot, 5 cards allow at most
    // 60 / (0.26*4 + 0.45) ≈ 40 pixels of face height.
    if (n > 1)
        height = std::min(height, slotHeight / (RankDepth * (n - 1) + IndexDepth));
    Stack stack;
    stack.face = CardFaces::ScaledSize(height / CardFaces::Height);
    stack.step = int(std::ceil(RankDepth * stack.face.height()));
    // Rounding up the step must not push the last card's index out of the slot.
    while (n > 1 && stack.step * (n - 1) + IndexDepth * stack.face.height() > slotHeight && stack.face.height() > 1) {
        stack.face = CardFaces::ScaledSize((stack.face.height() - 1.0) / CardFaces::Height);
        stack.step = int(std::ceil(RankDepth * stack.face.height()));
    }
    return stack;
}

void BookCanvas::mousePressEvent(QMouseEvent* event)
{
    // Presses on slots that do not take cards are dropped, and coordinates are truncated to whole
    // pixels.
    if (Enabled)
        Q_EMIT MouseDown(Index, int(event->position().x()), int(event->position().y()));
}
