/*
 * Gives googletest readable PrintTo overloads for the Qt values the tests compare, so a failed
 * assertion prints rectangles, sizes, points, strings, colours and string lists as short text
 * rather than raw bytes.
 */
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure messages for the Qt values the tests compare.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << " x " << s.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// QColor::name gives the #rrggbb form, so alpha is not shown.
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << c.name().toStdString();
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    // An empty list prints as "{ }".
    for (const QString& s : l)
        *os << ' ' << '"' << s.toStdString() << '"';
    *os << " }";
}
