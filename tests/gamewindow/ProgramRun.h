#pragma once

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <utility>

#include "gamewindow/Game.h"
#include "gamewindow/GameMenubar.h"
#include "loginwindow/Login.h"
#include "shell/LoginMenubar.h"
#include "shell/PrefClass.h"
#include "shell/znkGlobals.h"

// One run of the program for a test: a preferences folder of its own, both windows and both
// menu bars built afresh the way start-up builds them, and all of it taken down afterwards, so
// the sizes, check marks and rules one test leaves do not reach the next.
class ProgramRun
{
public:
    ProgramRun() : m_oldFolder(PrefClass::Folder()) { PrefClass::SetFolder(m_dir.path()); }
    ~ProgramRun()
    {
        End();
        PrefClass::SetFolder(m_oldFolder);
    }

    QString File() const { return QDir(m_dir.path()).filePath(QStringLiteral("ZNK27 Pref")); }

    // Writes rows into the preferences file before the run starts, making it (with the store's
    // two tables) when there is none. Values go in as given, so a test can store nonsense.
    void Prepare(const QList<std::pair<QString, QVariant>>& pref, const QList<std::pair<QString, QVariant>>& prefs = {})
    {
        WithDatabase([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("create table if not exists pref(name varchar, value varchar)"));
            q.exec(QStringLiteral("create table if not exists prefs(name varchar, value integer)"));
            for (const auto& [name, value] : pref) {
                q.prepare(QStringLiteral("insert into pref(name, value) values(?, ?)"));
                q.addBindValue(name);
                q.addBindValue(value);
                q.exec();
            }
            for (const auto& [name, value] : prefs) {
                q.prepare(QStringLiteral("insert into prefs(name, value) values(?, ?)"));
                q.addBindValue(name);
                q.addBindValue(value);
                q.exec();
            }
        });
    }

    // What the file holds under a key; an invalid QVariant when there is no row.
    QVariant Pref(const QString& key) const { return Read(QStringLiteral("pref"), key); }
    QVariant Prefs(const QString& key) const { return Read(QStringLiteral("prefs"), key); }

    // The program's start: the Login window, whose Open builds the table.
    Login* Start()
    {
        End();
        return Login::Instance();
    }

    // Takes both windows and both bars down and puts the shared state back as a new process has it.
    static void End()
    {
        if (Login::Exists())
            delete Login::Instance();
        if (Game::Exists())
            delete Game::Instance();
        LoginMenubar::Release();
        GameMenubar::Release();
        using namespace znkGlobals;
        GameOn = false;
        RoundOn = false;
        RoundIdx = 0;
        isHost = false;
        isOnline = false;
        Partners = false;
        BigGame = 0;
        SndOn = false;
        PartFoot = true;
        QuitNow = false;
        MaxPlayers = 0;
        MaxUsers = 0;
        PlayerList = {};
        Options.Reset();
    }

private:
    template <class F> void WithDatabase(F f) const
    {
        const QString connection = QStringLiteral("ProgramRunPrefs");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(File());
            if (db.open())
                f(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    QVariant Read(const QString& table, const QString& key) const
    {
        QVariant out;
        WithDatabase([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select value from %1 where name = ?").arg(table));
            q.addBindValue(key);
            if (q.exec() && q.next())
                out = q.value(0);
        });
        return out;
    }

    QTemporaryDir m_dir;
    QString m_oldFolder;
};
