/*
 * Keeps preferences in one SQLite file per name through a Qt SQL connection made in the
 * constructor. The constructor opens or creates the file, checks that it is a database and makes
 * the pref and prefs tables when missing; a failure disables the store, which Enabled reads as an
 * empty file name. Get and Set read and write trimmed text settings, while GetMenu and SetMenu
 * move a menu's check mark to a chosen child and record its index under the menu's name. Each
 * write first looks for an existing row, then updates it or inserts a new one.
 */
#include "shell/PrefClass.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include "shell/MenuItem.h"
#include "shell/Platform.h"

namespace {
QString g_folder;
// Counts connections ever made, so each store's connection name is distinct even after earlier
// ones are removed.
int g_connections = 0;

// Another program holds the file: the change cannot be written now.
bool Locked(const QSqlQuery& q)
{
    // The low byte is SQLite's primary result code, so extended busy or locked codes count too.
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6;   // SQLITE_BUSY, SQLITE_LOCKED
}

// A change that cannot be stored is lost, with one beep.
void Lost()
{
    Platform::Get().Beep();
}
}

QString PrefClass::Folder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    // An empty folder means no override has been set.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void PrefClass::SetFolder(const QString& folder)
{
    g_folder = folder;
}

PrefClass::PrefClass(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;   // disabled, quietly
    // The name is a file name, never a path.
    if (trimmed.contains(u'/') || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")) {
        // A path-like name beeps, unlike an empty one.
        Disable(true);
        return;
    }
    const QString folder = Folder();
    // The folder is made if missing, so a first run can create the file in it.
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(trimmed);

    // For example, the third store made gets the connection name znkprefs3.
    m_connection = QStringLiteral("znkprefs%1").arg(++g_connections);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(file);
    // Every call comes from the event loop: a file locked by another program must not stall
    // the windows for the driver's default of five seconds.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeout));
    if (!m_db.open()) {
        Disable(true);
        return;
    }
    // m_file is set only after opening succeeds, so Enabled is false until then; Disable clears it
    // again on a later failure.
    m_file = file;
    QSqlQuery q(m_db);
    // A file that is not a database fails here rather than at the first read.
    if (!q.exec(QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))) {
        Disable(true);
        return;
    }
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    // finish frees the result set before the same query runs the create statements.
    q.finish();
    // Whatever the file's size: a run that stopped right after SQLite made the empty file
    // left it without tables.
    const struct { const char* name; const char* create; } wanted[] = {
        {"pref", "create table pref(name varchar, value varchar)"},
        {"prefs", "create table prefs(name varchar, value integer)"},
    };
    for (const auto& t : wanted) {
        if (!tables.contains(QLatin1String(t.name)) && !q.exec(QLatin1String(t.create))) {
            Disable(true);
            return;
        }
    }
}

PrefClass::~PrefClass()
{
    if (m_connection.isEmpty())
        return;
    m_db.close();
    // The handle is dropped before removeDatabase, which Qt requires so that no copy of the
    // connection is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void PrefClass::Disable(bool beep)
{
    m_file.clear();
    if (m_db.isOpen())
        m_db.close();
    if (beep)
        Platform::Get().Beep();
}

QString PrefClass::Get(const QString& key)
{
    if (!Enabled())
        return {};
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select value from pref where name = ?"));
    // Keys are trimmed on read as on write, so " name" and "name" find the same row.
    q.addBindValue(key.trimmed());
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

void PrefClass::Set(const QString& key, const QString& value)
{
    if (!Enabled())
        return;
    const QString k = key.trimmed();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select rowid from pref where name = ?"));
    q.addBindValue(k);
    // A failed lookup beeps only when the file is locked; any other failure is dropped quietly.
    if (!q.exec()) {
        if (Locked(q))
            Lost();
        return;
    }
    QSqlQuery w(m_db);
    if (!q.next()) {
        w.prepare(QStringLiteral("insert into pref(name, value) values(?, ?)"));
        w.addBindValue(k);
        // Values are trimmed too, so a value of only spaces is stored empty.
        w.addBindValue(value.trimmed());
    } else {
        w.prepare(QStringLiteral("update pref set value = ? where rowid = ?"));
        w.addBindValue(value.trimmed());
        w.addBindValue(q.value(0));
    }
    // The lookup is finished before the write runs.
    q.finish();
    // Any failed write beeps, whether locked or not.
    if (!w.exec())
        Lost();
}

void PrefClass::GetMenu(MenuItem* menu)
{
    if (!menu)
        return;
    int v = 0;
    if (Enabled()) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select value from prefs where name = ?"));
        q.addBindValue(menu->Name());
        if (q.exec() && q.next()) {
            bool ok = false;
            const int stored = q.value(0).toInt(&ok);
            // A stored index that is not a number or lies outside the menu's children falls back
            // to 0; for example, 5 for a menu of three items gives 0.
            if (ok && stored >= 0 && stored < menu->Count())
                v = stored;
        }
    }
    menu->Tag = v;
    // Only the chosen item is checked here; every other child keeps its state.
    if (MenuItem* item = menu->Item(v))
        item->SetChecked(true);
}

void PrefClass::SetMenu(MenuItem* menu, int v)
{
    if (!menu)
        return;
    // The old choice is read from Tag, so Tag must hold the index last set by GetMenu or SetMenu
    // for its check mark to be cleared.
    if (MenuItem* old = menu->Item(menu->TagNumber()))
        old->SetChecked(false);
    menu->Tag = v;
    if (MenuItem* item = menu->Item(v))
        item->SetChecked(true);
    // The menu changes even when the store is disabled; only the saving is skipped.
    if (!Enabled())
        return;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select rowid from prefs where name = ?"));
    q.addBindValue(menu->Name());
    if (!q.exec()) {
        if (Locked(q))
            Lost();
        return;
    }
    QSqlQuery w(m_db);
    if (!q.next()) {
        w.prepare(QStringLiteral("insert into prefs(name, value) values(?, ?)"));
        w.addBindValue(menu->Name());
        w.addBindValue(v);
    } else {
        w.prepare(QStringLiteral("update prefs set value = ? where rowid = ?"));
        w.addBindValue(v);
        w.addBindValue(q.value(0));
    }
    q.finish();
    if (!w.exec())
        Lost();
}
