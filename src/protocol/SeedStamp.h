#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// The ten digits MMDDhhmmss that the opening end of a link sends once; both ends seed their key
// streams with its numeric value.
class SeedStamp
{
public:
    static QString Make(const QDateTime& localTime);
    static QString Now();
    // The numeric value of a stamp field (the number it begins with, 0 when none), as the
    // generators take it.
    static uint32_t Value(const QString& field);
};
