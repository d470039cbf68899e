#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

// The seat name label (the Game window's PlayerName(0..3)). A seat that sits out the
// round is greyed through Disable; the label keeps taking clicks, since the seat menu opens
// from it either way.
class PlayerText : public QLabel
{
    Q_OBJECT
public:
    explicit PlayerText(QWidget* parent = nullptr);
    explicit PlayerText(const QString& text, QWidget* parent = nullptr);

    // Sets the flag, and the text grey #505050 (true) or black (false); the text stays.
    void Disable(bool disabled);
    bool Disabled() const { return DisabledFlag; }

    // Blue for the seat on turn, black otherwise (the turn code sets it).
    void SetTextColor(const QColor& colour);
    QColor TextColor() const { return m_colour; }

    bool DisabledFlag = false;

    // A click on the label, in its own coordinates; true consumes it.
    std::function<bool(int x, int y)> MouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_colour{0x00, 0x00, 0x00};
};
