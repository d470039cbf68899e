/*
 * Drives the fireworks: Start flags the seat panels whose player names match, and each 60 ms tick
 * advances the shared counter FireIdx and redraws the flagged panels, which read FireIdx and
 * FirePoint as they paint. Stop halts the ticks and clears the flags.
 */
#include "widgets/FireworkTimer.h"

#include "shell/znkGlobals.h"
#include "widgets/FootCanvas.h"

FireworkTimer::FireworkTimer(QObject* parent) : QTimer(parent)
{
    setInterval(60);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &FireworkTimer::Action);
}

void FireworkTimer::Start(const QString& names)
{
    if (names.isEmpty())
        return;
    for (const QString& name : names.split(QLatin1Char('\t')))
        SetWin(name);
    // Zero, so the first tick shows frame 1.
    znkGlobals::FireIdx = 0;
    start();
}

void FireworkTimer::Stop()
{
    stop();
    for (FootCanvas* foot : Feet)
        if (foot)
            foot->FireworksShowing = false;
}

void FireworkTimer::SetWin(const QString& name)
{
    // An empty seat's name is "" too; an empty field is nobody.
    if (name.isEmpty())
        return;
    for (int seat = 0; seat < 4; ++seat) {
        if (znkGlobals::SameText(znkGlobals::PlayerList[seat], name)) {
            if (Feet[seat])
                Feet[seat]->FireworksShowing = true;
            return;
        }
    }
}

void FireworkTimer::Action()
{
    using namespace znkGlobals;
    ++FireIdx;
    // After frame 23 the counter returns to 1, and a new offset is drawn from 1 to one less than
    // panel 0's width; a width of 1 or less keeps the old offset.
    if (FireIdx > Frames) {
        const int width = Feet[0] ? Feet[0]->width() : 0;
        if (width > 1 && RndVal)
            FirePoint = RndVal->InRange(1, width - 1);
        FireIdx = 1;
    }
    for (FootCanvas* foot : Feet)
        if (foot && foot->FireworksShowing)
            foot->Update();
}
