#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

// The data of a line read as fields separated by "|". Field 1 is the first; a text without "|"
// is one field. A field's number is the number its text begins with, 0 when none.
class LineFields
{
public:
    explicit LineFields(const QString& data);

    int Count() const { return int(m_fields.size()); }
    // Empty outside 1..Count.
    QString Text(int k) const;
    int32_t Number(int k) const;
    // The numbers of fields from..Count.
    QVector<int32_t> Numbers(int from) const;
    // Fields from..Count joined again by "|"; empty when from is past the end.
    QString From(int from) const;
    const QStringList& All() const { return m_fields; }

private:
    QStringList m_fields;
};
