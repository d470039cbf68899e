/*
 * Makes the ten-digit month-to-second stamp from local time and reads back its numeric value.
 */
#include "protocol/SeedStamp.h"

#include "shell/znkGlobals.h"

QString SeedStamp::Make(const QDateTime& localTime)
{
    return localTime.toString(QStringLiteral("MMddHHmmss"));
}

QString SeedStamp::Now()
{
    return Make(QDateTime::currentDateTime());
}

uint32_t SeedStamp::Value(const QString& field)
{
    // For example, "0305140709" gives 305140709.
    return uint32_t(znkGlobals::LeadingNumber(field));
}
