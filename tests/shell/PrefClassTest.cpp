/*
 * Tests for PrefClass, which keeps settings and menu choices in an SQLite file named by its
 * constructor argument inside the prefs folder. Each test uses a FakePlatform to count beeps and a
 * TempPrefsFolder for the file, opening PrefClass in scopes so the file is closed before it is
 * reopened or inspected. Plain settings go to the pref table and menu choices to prefs, as the row
 * counts show, and GetMenu and SetMenu move the tag and check mark of a rule submenu. Rows and
 * OtherConnection reach the file through separate connections to count, damage or lock it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <memory>

#include "shell/LoginMenubar.h"
#include "shell/PrefClass.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"

namespace {

// A rule submenu shaped like the real ones: parent Name, items numbered from 0.
std::unique_ptr<MenuItem> Submenu(const QString& name, int items)
{
    // Item i is given tag i, so a restored tag and the checked index can be compared directly.
    auto menu = std::make_unique<MenuItem>(QStringLiteral("Bar"));
    auto* parent = new MenuItem(name, name);
    for (int i = 0; i < items; ++i)
        parent->Append(new MenuItem(QStringLiteral("Item"), QString::number(i), i));
    menu->Append(parent);
    return menu;
}

int CheckedItem(MenuItem* parent)
{
    // Index of the single checked item, or -1 when none is; two checked items fail the test.
    int found = -1;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i)->Checked()) {
            EXPECT_EQ(found, -1) << "more than one item checked";
            found = i;
        }
    return found;
}

int Rows(const QString& file, const QString& table)
{
    // Row count of table read through its own connection, or -1 when the file won't open or the
    // query fails, e.g. on a missing table.
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from ") + table) && q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    // The handle and query from the block above are gone by now, which Qt needs before a
    // connection name is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return n;
}

} // namespace

TEST(PrefClassTest, FirstRunCreatesBothTablesAndReadsDefaults)
{
    FakePlatform platform;
    TempPrefsFolder folder;
    {
        // Opening in a fresh folder creates the file.
        PrefClass prefs(QStringLiteral("ZNK27 Pref"));
        ASSERT_TRUE(prefs.Enabled());
        EXPECT_EQ(prefs.Get(QStringLiteral("Name")), "");
        auto bar = Submenu(QStringLiteral("ThreesOption"), 7);
        MenuItem* threes = bar->Item(0);
        prefs.GetMenu(threes);
        // With nothing stored the choice defaults to item 0.
        EXPECT_EQ(threes->TagNumber(), 0);
        EXPECT_EQ(CheckedItem(threes), 0);
    }
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("ZNK27 Pref"))));
    // Both tables exist but are empty; a missing table would give -1.
    EXPECT_EQ(Rows(folder.file(QStringLiteral("ZNK27 Pref")), QStringLiteral("pref")), 0);
    EXPECT_EQ(Rows(folder.file(QStringLiteral("ZNK27 Pref")), QStringLiteral("prefs")), 0);
    EXPECT_EQ(platform.beeps, 0);
}

TEST(PrefClassTest, SettingsRoundTripTrimmedAndOneRowPerKey)
{
    FakePlatform platform;
    TempPrefsFolder folder;
    {
        PrefClass prefs(QStringLiteral("ZNK27 Pref"));
        // Key and value are trimmed, so " Name" later reads the same entry.
        prefs.Set(QStringLiteral("  Name "), QStringLiteral("  Alice  "));
        prefs.Set(QStringLiteral("Port"), QStringLiteral("6900"));
        // A second Set replaces the value rather than adding a row.
        prefs.Set(QStringLiteral("Port"), QStringLiteral("7000"));
        // Quotes and SQL text in a value must come back literally.
        prefs.Set(QStringLiteral("Quote"), QStringLiteral("it's; drop table pref; --"));
    }
    PrefClass again(QStringLiteral("ZNK27 Pref"));
    EXPECT_EQ(again.Get(QStringLiteral("Name")), "Alice");
    EXPECT_EQ(again.Get(QStringLiteral(" Name")), "Alice");
    EXPECT_EQ(again.Get(QStringLiteral("Port")), "7000");
    EXPECT_EQ(again.Get(QStringLiteral("Quote")), "it's; drop table pref; --");
    EXPECT_EQ(again.Get(QStringLiteral("Missing")), "");
    // Three keys give three rows; Port has only one.
    EXPECT_EQ(Rows(folder.file(QStringLiteral("ZNK27 Pref")), QStringLiteral("pref")), 3);
}

TEST(PrefClassTest, MenusRestoreOnlyChoicesInRange)
{
    FakePlatform platform;
    TempPrefsFolder folder;
    auto bar = Submenu(QStringLiteral("ThreesOption"), 7);
    MenuItem* threes = bar->Item(0);
    // With 7 items only 0 to 6 are kept; 7 and -1 restore as item 0.
    const struct { int stored; int restored; } cases[] = {{6, 6}, {7, 0}, {-1, 0}, {3, 3}, {0, 0}};
    for (const auto& c : cases) {
        {
            // Writing in its own scope closes the store before a fresh one reads it.
            PrefClass prefs(QStringLiteral("ZNK27 Pref"));
            prefs.SetMenu(threes, c.stored);
        }
        auto fresh = Submenu(QStringLiteral("ThreesOption"), 7);
        PrefClass prefs(QStringLiteral("ZNK27 Pref"));
        prefs.GetMenu(fresh->Item(0));
        EXPECT_EQ(fresh->Item(0)->TagNumber(), c.restored) << c.stored;
        EXPECT_EQ(CheckedItem(fresh->Item(0)), c.restored) << c.stored;
    }
    // Every SetMenu of the same submenu rewrote one row.
    EXPECT_EQ(Rows(folder.file(QStringLiteral("ZNK27 Pref")), QStringLiteral("prefs")), 1);
}

TEST(PrefClassTest, SetMenuMovesTheCheckMark)
{
    FakePlatform platform;
    TempPrefsFolder folder;
    PrefClass prefs(QStringLiteral("ZNK27 Pref"));
    // A submenu of the real login menubar, not one built here.
    MenuItem* wild = LoginMenubar::Instance()->Find(QStringLiteral("WildOption"));
    ASSERT_NE(wild, nullptr);
    prefs.GetMenu(wild);
    prefs.SetMenu(wild, 2);
    EXPECT_EQ(wild->TagNumber(), 2);
    EXPECT_EQ(CheckedItem(wild), 2);
    prefs.SetMenu(wild, 0);
    EXPECT_EQ(CheckedItem(wild), 0);
}

TEST(PrefClassTest, UnusableFilesDisableTheStoreWithOneBeep)
{
    TempPrefsFolder folder;
    {
        QFile corrupt(folder.file(QStringLiteral("ZNK27 Pref")));
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
        // 4096 bytes of x: a file that exists but is not a database.
        corrupt.write(QByteArray(4096, 'x'));
    }
    // The corrupt file sits under ZNK27 Pref; the other names fail on the name, a blank one
    // quietly and one with a path part with a beep.
    const struct { const char* name; int beeps; } cases[] = {
        {"ZNK27 Pref", 1},     // not a database
        {"", 0},               // no name: disabled quietly
        {"   ", 0},
        {"../escape", 1},      // a name is never a path
    };
    for (const auto& c : cases) {
        FakePlatform platform;
        PrefClass prefs(QString::fromLatin1(c.name));
        EXPECT_FALSE(prefs.Enabled()) << c.name;
        EXPECT_EQ(platform.beeps, c.beeps) << c.name;
        // A disabled store drops writes and reads as empty.
        prefs.Set(QStringLiteral("Name"), QStringLiteral("x"));
        EXPECT_EQ(prefs.Get(QStringLiteral("Name")), "");
        auto bar = Submenu(QStringLiteral("DecksOption"), 3);
        prefs.SetMenu(bar->Item(0), 2);
        EXPECT_EQ(bar->Item(0)->TagNumber(), 2) << "a disabled store still moves the choice";
        EXPECT_EQ(CheckedItem(bar->Item(0)), 2);
        auto fresh = Submenu(QStringLiteral("DecksOption"), 3);
        prefs.GetMenu(fresh->Item(0));
        // Nothing was stored, so a fresh menu stays at item 0.
        EXPECT_EQ(CheckedItem(fresh->Item(0)), 0);
    }
}

TEST(PrefClassTest, AFolderThatCannotBeCreatedDisablesTheStore)
{
    FakePlatform platform;
    TempPrefsFolder folder;
    // A plain file named file makes the folder file/sub impossible to create.
    QFile blocker(folder.file(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PrefClass::SetFolder(folder.file(QStringLiteral("file/sub")));
    PrefClass prefs(QStringLiteral("ZNK27 Pref"));
    EXPECT_FALSE(prefs.Enabled());
    EXPECT_EQ(platform.beeps, 1);
}

// A second connection to the store's file, as another program would hold it.
class OtherConnection
{
public:
    // The result of open isn't checked here; a failed open shows up as Exec returning false.
    explicit OtherConnection(const QString& file)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        db.open();
    }
    // The handle is closed and dropped before the name is removed, as Qt needs no live handle on a
    // removed connection.
    ~OtherConnection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    // True when the statement ran.
    bool Exec(const QString& sql) { return QSqlQuery(db).exec(sql); }

    QSqlDatabase db;
};

TEST(PrefClassTest, AFileWithoutTheTablesGetsThemWhateverItsSize)
{
    const struct
    {
        const char* name;
        // Shapes the file before PrefClass opens it.
        std::function<void(const QString&)> make;
    } cases[] = {
        // What SQLite leaves when the program stops before the tables exist.
        {"empty file",
         [](const QString& file) {
             // Opening for writing leaves a zero-byte file.
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"a database with other tables only",
         [](const QString& file) { ASSERT_TRUE(OtherConnection(file).Exec(QStringLiteral("create table other(x)"))); }},
        {"a database with pref only",
         [](const QString& file) {
             // The temporary OtherConnection is destroyed at the end of the statement, so the file
             // is released before PrefClass opens it.
             ASSERT_TRUE(OtherConnection(file).Exec(QStringLiteral("create table pref(name varchar, value varchar)")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        TempPrefsFolder folder;
        const QString file = folder.file(QStringLiteral("ZNK27 Pref"));
        c.make(file);
        ASSERT_TRUE(QFile::exists(file));
        {
            // Opening adds whichever table is missing.
            PrefClass prefs(QStringLiteral("ZNK27 Pref"));
            EXPECT_TRUE(prefs.Enabled());
            prefs.Set(QStringLiteral("Name"), QStringLiteral("Ann"));
            EXPECT_EQ(prefs.Get(QStringLiteral("Name")), "Ann");
            auto bar = Submenu(QStringLiteral("DecksOption"), 3);
            prefs.SetMenu(bar->Item(0), 2);
        }
        PrefClass next(QStringLiteral("ZNK27 Pref"));
        EXPECT_EQ(next.Get(QStringLiteral("Name")), "Ann");
        auto fresh = Submenu(QStringLiteral("DecksOption"), 3);
        next.GetMenu(fresh->Item(0));
        EXPECT_EQ(CheckedItem(fresh->Item(0)), 2);
        // Adding the tables is not an error, so no beep.
        EXPECT_EQ(platform.beeps, 0);
    }
}

TEST(PrefClassTest, TablesLostAfterOpeningActLikeMissingKeys)
{
    FakePlatform platform;
    TempPrefsFolder folder;
    PrefClass prefs(QStringLiteral("ZNK27 Pref"));
    ASSERT_TRUE(prefs.Enabled());
    prefs.Set(QStringLiteral("Name"), QStringLiteral("Ann"));
    {
        OtherConnection other(folder.file(QStringLiteral("ZNK27 Pref")));
        // Both tables are dropped behind the open store.
        ASSERT_TRUE(other.Exec(QStringLiteral("drop table pref")));
        ASSERT_TRUE(other.Exec(QStringLiteral("drop table prefs")));
    }
    // Still enabled, yet writes have nowhere to go: Set is lost, Get gives empty, and neither
    // beeps.
    EXPECT_TRUE(prefs.Enabled());
    prefs.Set(QStringLiteral("Name"), QStringLiteral("x"));
    EXPECT_EQ(prefs.Get(QStringLiteral("Name")), "");
    auto bar = Submenu(QStringLiteral("DecksOption"), 3);
    prefs.SetMenu(bar->Item(0), 2);
    // GetMenu on the missing prefs table must not beep.
    prefs.GetMenu(Submenu(QStringLiteral("DecksOption"), 3)->Item(0));
    EXPECT_EQ(platform.beeps, 0);
}

TEST(PrefClassTest, AFileLockedByAnotherProgramLosesTheChangeQuicklyWithOneBeep)
{
    // An exclusive lock keeps out even the read before the write; a writer's lock only the write.
    for (const char* lock : {"begin exclusive", "begin immediate"}) {
        SCOPED_TRACE(lock);
        FakePlatform platform;
        TempPrefsFolder folder;
        PrefClass prefs(QStringLiteral("ZNK27 Pref"));
        ASSERT_TRUE(prefs.Enabled());
        prefs.Set(QStringLiteral("Port"), QStringLiteral("6900"));
        auto bar = Submenu(QStringLiteral("DecksOption"), 3);
        {
            OtherConnection other(folder.file(QStringLiteral("ZNK27 Pref")));
            // The other connection holds its lock until the rollback below.
            ASSERT_TRUE(other.Exec(QLatin1String(lock)));
            if (QLatin1String(lock) == QLatin1String("begin exclusive")) {
                // This write is rolled back below, so Held never reaches the store.
                ASSERT_TRUE(other.Exec(QStringLiteral("insert into pref values('Held', '1')")));
            }
            QElapsedTimer clock;
            clock.start();
            // Set must give up within a second and beep once rather than wait on the lock.
            prefs.Set(QStringLiteral("Name"), QStringLiteral("Ann"));
            EXPECT_LT(clock.elapsed(), 1000);
            EXPECT_EQ(platform.beeps, 1);
            clock.restart();
            // SetMenu fails the same way, with a second beep.
            prefs.SetMenu(bar->Item(0), 2);
            EXPECT_LT(clock.elapsed(), 1000);
            EXPECT_EQ(platform.beeps, 2);
            EXPECT_EQ(bar->Item(0)->TagNumber(), 2) << "the menu keeps the choice";
            // The lock is released before the checks below.
            ASSERT_TRUE(other.Exec(QStringLiteral("rollback")));
        }
        // Lost, not written late; the store goes on once the lock is gone.
        EXPECT_EQ(prefs.Get(QStringLiteral("Name")), "");
        // The write made before the lock survives.
        EXPECT_EQ(prefs.Get(QStringLiteral("Port")), "6900");
        prefs.Set(QStringLiteral("Name"), QStringLiteral("Bob"));
        EXPECT_EQ(prefs.Get(QStringLiteral("Name")), "Bob");
        // Once the lock is gone the write succeeds with no further beep.
        EXPECT_EQ(platform.beeps, 2);
    }
}
