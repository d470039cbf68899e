#include "shell/PlayerName.h"

bool PlayerName::Same(const QString& a, const QString& b)
{
    return Key(a) == Key(b);
}

QString PlayerName::Key(const QString& name)
{
    return name.toCaseFolded();
}
