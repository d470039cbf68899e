#pragma once

#include <QMap>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>

// Totals filed by player or partnership name: one total for a name however it is written
// (PlayerName::Key), shown under the spelling it was last written with.
class NameScores
{
public:
    NameScores() = default;
    NameScores(std::initializer_list<std::pair<QString, int32_t>> totals);

    bool contains(const QString& name) const;
    int32_t value(const QString& name, int32_t otherwise = 0) const;
    void insert(const QString& name, int32_t total);
    void clear() { m_byKey.clear(); }
    bool isEmpty() const { return m_byKey.isEmpty(); }
    qsizetype size() const { return m_byKey.size(); }
    // Each total under its shown spelling.
    QMap<QString, int32_t> Shown() const;

private:
    struct Entry
    {
        QString shown;
        int32_t total = 0;
    };
    QMap<QString, Entry> m_byKey;
};
