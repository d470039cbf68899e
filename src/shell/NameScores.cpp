/*
 * Files each total under PlayerName::Key with the spelling it was given beside it, so lookups
 * ignore case while Shown lists names as written.
 */
#include "shell/NameScores.h"

#include "shell/PlayerName.h"

NameScores::NameScores(std::initializer_list<std::pair<QString, int32_t>> totals)
{
    for (const auto& [name, total] : totals)
        insert(name, total);
}

bool NameScores::contains(const QString& name) const
{
    return m_byKey.contains(PlayerName::Key(name));
}

int32_t NameScores::value(const QString& name, int32_t otherwise) const
{
    const auto it = m_byKey.constFind(PlayerName::Key(name));
    return it == m_byKey.cend() ? otherwise : it->total;
}

void NameScores::insert(const QString& name, int32_t total)
{
    // Inserting "joe" after "JOE" replaces both the total and the shown spelling under the one
    // key.
    m_byKey.insert(PlayerName::Key(name), Entry{name, total});
}

QMap<QString, int32_t> NameScores::Shown() const
{
    QMap<QString, int32_t> shown;
    // No two entries share a shown spelling, since equal spellings fold to one key.
    for (const Entry& e : m_byKey)
        shown.insert(e.shown, e.total);
    return shown;
}
