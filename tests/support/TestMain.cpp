#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/App.h"
#include "shell/znkGlobals.h"
#include "support/TempFolder.h"

namespace {
// Every test starts on a fresh table, whatever the one before it left.
class FreshTable : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { znkGlobals::NewTable(); }
};
}

int main(int argc, char** argv)
{
    // Test discovery runs these binaries during the build, where there may be no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep preference files and the like out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication qapp(argc, argv);
    App::SetUpFonts();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshTable);
    // The Login window opens its preferences store once per run: a temporary folder for the
    // whole program (tests of the store itself point it elsewhere for a while).
    const TempPrefsFolder prefs;
    return RUN_ALL_TESTS();
}
