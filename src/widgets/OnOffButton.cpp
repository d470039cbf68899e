/*
 * Sends both real clicks and Push calls from code through the one Pushed handler, and lets the
 * owner's MouseDown hook take a press before the button sees it.
 */
#include "widgets/OnOffButton.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

OnOffButton::OnOffButton(QWidget* parent) : OnOffButton(QString(), parent) {}

OnOffButton::OnOffButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(12);
    setFont(f);
    // With no focus the button never takes keyboard focus away from the fields around it.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] { Push(); });
}

void OnOffButton::Push()
{
    if (Pushed)
        Pushed();
}

void OnOffButton::SetIcon(const QPixmap* picture)
{
    Icon = picture;
    // A null or empty picture clears the shown icon, while Icon still keeps whatever pointer was
    // passed.
    if (picture && !picture->isNull()) {
        setIcon(QIcon(*picture));
        setIconSize(picture->size());
    } else {
        setIcon(QIcon());
    }
}

void OnOffButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A consumed press never reaches QPushButton, so no clicked signal follows and Pushed is not
    // raised.
    if (MouseDown && MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}
