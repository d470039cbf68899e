#pragma once

#include <QColor>
#include <QString>
#include <ostream>

// A run of text in one colour, as the chat pane and the rules list draw them.
struct Styled
{
    QString text;
    QColor colour;
    bool operator==(const Styled& o) const { return text == o.text && colour == o.colour; }
};

inline std::ostream& operator<<(std::ostream& os, const Styled& r)
{
    return os << '(' << r.text.toStdString() << ", " << r.colour.name().toStdString() << ')';
}

inline const QColor Green(0x00, 0xAA, 0x00);
inline const QColor Blue(0x00, 0x00, 0xFF);
inline const QColor Red(0xFF, 0x00, 0x00);
inline const QColor Black(0x00, 0x00, 0x00);
