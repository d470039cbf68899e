#pragma once

#include <QTemporaryDir>

#include "shell/PrefClass.h"

// Points the preferences folder at a fresh temporary folder for the life of the object, then
// back where it was.
class TempPrefsFolder
{
public:
    TempPrefsFolder() : previous(PrefClass::Folder()) { PrefClass::SetFolder(dir.path()); }
    ~TempPrefsFolder() { PrefClass::SetFolder(previous); }
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    QString previous;
    QTemporaryDir dir;
};
