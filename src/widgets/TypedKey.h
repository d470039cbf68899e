#pragma once

#include <QString>

class QKeyEvent;

// A typed key as the text controls see it: one character whose code names the key
// (Return 13, keypad Enter 3, backspace 8, Tab 9, Escape 27, arrows 28..31, Delete 127),
// or the key's own text. Keys without text (Home, F1, Shift ...) give "".
class TypedKey
{
public:
    static QString Text(const QKeyEvent& event);
    // A command such as copy or paste rather than a typed character: it goes straight to
    // the field and is not offered to the key handlers.
    static bool IsCommand(const QKeyEvent& event);
};
