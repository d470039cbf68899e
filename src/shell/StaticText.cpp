/*
 * A one-line plain-text QLabel that draws its text from the top edge in a colour kept in m_color,
 * showing each "&&" as one "&" only when painting. A mouse press goes to the MouseDown callback
 * first, and QLabel handles it only when no callback is set or the callback returns false.
 */
#include "shell/StaticText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

StaticText::StaticText(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(Face(12));
    // Applying the default m_color here makes the palette match TextColor() from construction on.
    SetTextColor(m_color);
}

QFont StaticText::Face(int size, bool bold)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

void StaticText::SetTextColor(const QColor& color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    // Setting the disabled group too keeps a disabled label in the same colour instead of the
    // style's greyed text.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, color);
    setPalette(pal);
}

void StaticText::SetTextFont(int size, bool bold)
{
    setFont(Face(size, bold));
}

void StaticText::SetTextAlign(Qt::Alignment horizontal)
{
    // Any vertical flag passed in is dropped and AlignTop is always added, so AlignRight becomes
    // AlignRight | AlignTop.
    setAlignment((horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

void StaticText::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (MouseDown && MouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

QString StaticText::Shown(const QString& text)
{
    QString shown = text;
    // Pairs are replaced left to right without overlap: "A && B" shows as "A & B", and "&&&&"
    // shows as "&&".
    return shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void StaticText::paintEvent(QPaintEvent*)
{
    // The text itself keeps "&&": score lines travel on the wire as they stand.
    QPainter p(this);
    // QLabel's own painting is replaced entirely, so the shown string can differ from text()
    // without text() changing.
    style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), Shown(text()), foregroundRole());
}
