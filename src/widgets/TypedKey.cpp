/*
 * Maps key events to the single-character codes the key handlers compare, and tells command chords
 * apart from typing.
 */
#include "widgets/TypedKey.h"

#include <QKeyEvent>

QString TypedKey::Text(const QKeyEvent& event)
{
    auto code = [](int c) { return QString(QChar(c)); };
    switch (event.key()) {
    // Return and keypad Enter give different codes; Tab and Backtab both give 9.
    case Qt::Key_Return: return code(13);
    case Qt::Key_Enter: return code(3);
    case Qt::Key_Backspace: return code(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return code(9);
    case Qt::Key_Escape: return code(27);
    case Qt::Key_Left: return code(28);
    case Qt::Key_Right: return code(29);
    case Qt::Key_Up: return code(30);
    case Qt::Key_Down: return code(31);
    case Qt::Key_Delete: return code(127);
    default: return event.text();
    }
}

bool TypedKey::IsCommand(const QKeyEvent& event)
{
    const auto mods = event.modifiers();
    // AltGr arrives as Control+Alt on some systems and types characters.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return true;
    // Meta makes a command whatever other modifiers are held; Control does only without Alt.
    return (mods & Qt::MetaModifier) != 0;
}
