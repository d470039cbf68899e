/*
 * Sets up the application. The constructor names it and builds its version text. StartUp installs
 * font substitutions, creates the login menu bar, and runs EventOpen to build the shared globals
 * and picture lists before showing the Login window. notify wraps every event dispatch, so an
 * escaping exception becomes an error number in a message box rather than ending the program.
 */
#include "shell/App.h"

#include <QFont>

#include "assets/Assets.h"
#include "loginwindow/Login.h"
#include "loginwindow/LoginMenubar.h"
#include "protocol/cServer.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quillory"));
    // The version reads as major.minor.fix from the build's ZNK_VERSION values.
    setApplicationVersion(QStringLiteral("%1.%2.%3").arg(VersionMajor()).arg(VersionMinor()).arg(VersionFix()));
}

int App::VersionMajor() { return ZNK_VERSION_MAJOR; }
int App::VersionMinor() { return ZNK_VERSION_MINOR; }
int App::VersionFix() { return ZNK_VERSION_FIX; }

const QList<FileType>& App::FileTypes()
{
    static const QList<FileType> types = {
        {QStringLiteral("text"), {}, QStringLiteral("TEXT"), QStringLiteral("R*ch")},
        {QStringLiteral("pref"), {}, QStringLiteral("pref"), QStringLiteral("ZNKc")},
    };
    return types;
}

void App::SetUpFonts()
{
    // Font names the windows request are mapped to installed substitutes, set before any window
    // exists.
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono"));
}

bool App::StartUp()
{
    SetUpFonts();
    LoginMenubar::Instance();
    // The application's Open runs first, so the windows may rely on the shared objects.
    if (!EventOpen())
        return false;
    Login::Instance()->show();
    return true;
}

bool App::EventOpen()
{
    using namespace znkGlobals;
    // A main screen under 600 pixels high stops start-up: the message shows, the event loop is
    // told to exit with code 0, and StartUp returns false without showing Login.
    if (Platform::Get().MainScreenHeight() < 600) {
        Platform::Get().MsgBox(QStringLiteral("ZNK: 800x600 video resolution required."));
        QCoreApplication::exit(0);
        return false;
    }
    NameCheck = QRegularExpression(QStringLiteral("[a-zA-Z0-9]"));
    // The random generator and the host server are created only once, so a repeated EventOpen
    // keeps them, while the ban list, scores and picture lists are rebuilt.
    if (!RndVal)
        RndVal = new RandomGen();
    if (!HostSocket)
        HostSocket = new cServer();
    BanList.clear();
    Scores.clear();
    // Both picture lists begin with a null entry, so the first picture sits at index 1.
    TheDeck = {nullptr};
#define ZNK_APPEND(n) TheDeck.append(Assets::n());
    ZNK_CARD_PICTURES(ZNK_APPEND)
#undef ZNK_APPEND
    Fireworks = {nullptr};
#define ZNK_APPEND(n) Fireworks.append(Assets::n());
    ZNK_FIREWORK_PICTURES(ZNK_APPEND)
#undef ZNK_APPEND
    return true;
}

bool App::EventUnhandledException(int number)
{
    Platform::Get().MsgBox(QStringLiteral("ZNK: Error #") + QString::number(number));
    return true;
}

bool App::notify(QObject* receiver, QEvent* event)
{
    try {
        // Exceptions map to error numbers: a ZnkError keeps its own, bad_alloc is 2, and anything
        // else is 1. After the message box the event counts as unhandled.
        return QApplication::notify(receiver, event);
    } catch (const ZnkError& e) {
        EventUnhandledException(e.Number());
    } catch (const std::bad_alloc&) {
        EventUnhandledException(2);
    } catch (const std::exception&) {
        EventUnhandledException(1);
    } catch (...) {
        EventUnhandledException(1);
    }
    return false;
}
