#include "shell/PlayerName.h"

bool PlayerName::Same(const QString& a, const QString& b)
{
    // Qt folds each character as toCaseFolded does, without making two strings: every line's
    // command head is matched through here.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString PlayerName::Key(const QString& name)
{
    return name.toCaseFolded();
}
