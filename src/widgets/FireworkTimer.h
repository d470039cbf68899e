#pragma once

#include <QString>
#include <QTimer>
#include <array>

class FootCanvas;

// The winners' fireworks: flags the winners' seat panels and, every 60 ms while running,
// steps through the 23 frames and redraws the flagged panels. Idle when stopped.
class FireworkTimer : public QTimer
{
    Q_OBJECT
public:
    static constexpr int Frames = 23;

    explicit FireworkTimer(QObject* parent = nullptr);

    // names: player names separated by tabs; "" does nothing. Flags each seated name,
    // restarts the frames and runs the timer.
    void Start(const QString& names);
    // Switches off and clears every panel's flag; the panels are not redrawn.
    void Stop();
    // Flags the panel of the seat that holds name; anyone else is ignored.
    void SetWin(const QString& name);
    // One tick: the next frame (a new offset when the frames wrap), the flagged panels redrawn.
    void Action();

    // The seat panels Foot(0..3); set by the window.
    std::array<FootCanvas*, 4> Feet{};
};
