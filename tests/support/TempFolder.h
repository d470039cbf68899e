#pragma once

#include <QTemporaryDir>

#include "shell/PrefClass.h"

// Points the preferences folder at a fresh temporary folder for the life of the object.
class TempPrefsFolder
{
public:
    TempPrefsFolder() { PrefClass::SetFolder(dir.path()); }
    ~TempPrefsFolder() { PrefClass::SetFolder(QString()); }
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};
