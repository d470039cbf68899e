/*
 * Paints a seat panel from its flags. While Enabled it shows the card back stretched over the
 * whole panel, and otherwise the empty-foot picture centred. It then adds the warning icon and OUT
 * when UseFocusRing is set, and the current fireworks frame when FireworksShowing is set.
 * Positions depend on the table size in znkGlobals::BigGame.
 */
#include "widgets/FootCanvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include "assets/Assets.h"
#include "shell/znkGlobals.h"
#include "widgets/CardFaces.h"

namespace {

constexpr int CautionSize = 32;

const QPixmap& Caution()
{
    // Built once from the style's warning icon at 32 pixels and reused by every panel.
    static const QPixmap icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(CautionSize, CautionSize);
    return icon;
}

} // namespace

FootCanvas::FootCanvas(QWidget* parent) : BackdropCanvas(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(43, 60);
    Update();
}

void FootCanvas::Show(bool shown)
{
    Enabled = shown;
    Update();
}

QColor FootCanvas::Ground() const
{
    // Transparent where nothing is drawn, so the table shows through.
    return Qt::transparent;
}

void FootCanvas::Draw(QPainter& p)
{
    const int w = width();
    const int h = height();
    const int size = znkGlobals::BigGame;

    if (Enabled) {
        const QPixmap back = CardFaces::Stretched(Assets::Back(), QSize(w, h));
        if (!back.isNull())
            p.drawPixmap(0, 0, back);
    } else if (const QPixmap* none = Assets::NoFoot(); none && !none->isNull()) {
        p.drawPixmap(w / 2 - none->width() / 2, h / 2 - none->height() / 2, *none);
    }

    if (UseFocusRing) {
        static const QPoint iconAt[3] = {{6, 4}, {12, 14}, {18, 20}};
        static const int baseline[3] = {48, 55, 62};
        // Only sizes 1 and 2 have their own icon place and baseline; any other size uses the first
        // entry.
        const int s = (size == 1 || size == 2) ? size : 0;
        p.drawPixmap(iconAt[s], Caution());
        QFont font(QStringLiteral("Comic Sans MS"));
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x00, 0x00, 0x00));
        const QString out = QStringLiteral("OUT");
        p.drawText(w / 2 - QFontMetrics(font).horizontalAdvance(out) / 2, baseline[s], out);
    }

    const int frame = znkGlobals::FireIdx;
    // Frames run from 1 to 23. FireIdx 0, as set when fireworks start, draws nothing, and a frame
    // beyond the loaded pictures is skipped.
    if (FireworksShowing && frame >= 1 && frame <= 23 && frame < znkGlobals::Fireworks.size()) {
        if (const QPixmap* pic = znkGlobals::Fireworks[frame]; pic && !pic->isNull()) {
            // The frame is shifted left by FirePoint, 30 pixels further unless the table size is
            // 2, and 10 pixels up.
            const int x = (size == 2) ? -znkGlobals::FirePoint : -znkGlobals::FirePoint - 30;
            p.drawPixmap(x, -10, *pic);
        }
    }
}
