#pragma once

#include <QSqlDatabase>
#include <QString>

class MenuItem;

// The preferences store: one SQLite file in the user's preferences folder with a table of
// text settings (pref) and a table of rule choices (prefs). A file that cannot be made or
// opened disables the store for the run; the program goes on with defaults.
class PrefClass
{
public:
    // How long a statement waits for a lock held by another program, in ms.
    static constexpr int BusyTimeout = 250;

    explicit PrefClass(const QString& name);
    ~PrefClass();
    PrefClass(const PrefClass&) = delete;
    PrefClass& operator=(const PrefClass&) = delete;

    bool Enabled() const { return !m_file.isEmpty(); }
    QString DatabaseFile() const { return m_file; }

    QString Get(const QString& key);
    void Set(const QString& key, const QString& value);
    void GetMenu(MenuItem* menu);
    void SetMenu(MenuItem* menu, int v);

    // The user's preferences folder; tests point it elsewhere.
    static QString Folder();
    static void SetFolder(const QString& folder);

private:
    void Disable(bool beep);

    QString m_file;
    QString m_connection;
    QSqlDatabase m_db;
};
