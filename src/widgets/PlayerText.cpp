/*
 * Sets up the seat label and keeps its text colour in the palette's WindowText. Disable and
 * SetTextColor both recolour through SetTextColor, and the MouseDown hook can take a press before
 * QLabel sees it.
 */
#include "widgets/PlayerText.h"

#include <QMouseEvent>

PlayerText::PlayerText(QWidget* parent) : PlayerText(QString(), parent) {}

PlayerText::PlayerText(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(10);
    setFont(f);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Puts the starting black from m_colour into the palette.
    SetTextColor(m_colour);
}

void PlayerText::Disable(bool disabled)
{
    DisabledFlag = disabled;
    // This overwrites m_colour, so a turn colour set earlier is lost; enabling again gives black,
    // not the earlier colour.
    SetTextColor(disabled ? QColor(0x50, 0x50, 0x50) : QColor(0x00, 0x00, 0x00));
}

void PlayerText::SetTextColor(const QColor& colour)
{
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void PlayerText::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (MouseDown && MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}
