/*
 * Splits a line's data at every "|" into fields numbered from 1. Number reads through Text, so a
 * field outside 1..Count counts as empty, and From rejoins a tail with the same separator.
 */
#include "protocol/LineFields.h"

#include "shell/znkGlobals.h"

LineFields::LineFields(const QString& data) : m_fields(data.split(u'|')) {}

QString LineFields::Text(int k) const
{
    return k >= 1 && k <= Count() ? m_fields[k - 1] : QString();
}

int32_t LineFields::Number(int k) const
{
    return znkGlobals::LeadingNumber(Text(k));
}

QVector<int32_t> LineFields::Numbers(int from) const
{
    QVector<int32_t> numbers;
    for (int k = std::max(from, 1); k <= Count(); ++k)
        numbers.append(Number(k));
    return numbers;
}

QString LineFields::From(int from) const
{
    if (from < 1)
        from = 1;
    if (from > Count())
        return {};
    return m_fields.mid(from - 1).join(u'|');
}
