#include "app/App.h"

#include <dlfcn.h>

#include <thread>

#include <QFont>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "assets/Assets.h"
#include "loginwindow/Login.h"
#include "shell/LoginMenubar.h"
#include "protocol/cServer.h"
#include "shell/AppVersion.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"

namespace {

// Loading the font configuration and the font list is the largest single step on the way to the
// first frame. It needs nothing of Qt, so it runs beside the opening of the display, and Qt finds
// it done. The library is already in the process (Qt's own); without it Qt loads it as before.
std::thread& FontConfigLoad()
{
    static std::thread load;
    return load;
}

int& StartFontConfigLoad(int& argc)
{
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
        FontConfigLoad() = std::thread(init);
    return argc;
}

// Before Qt's first use of a font: a second load in parallel would only repeat the work.
void FinishFontConfigLoad()
{
    if (FontConfigLoad().joinable())
        FontConfigLoad().join();
}

} // namespace

App::App(int& argc, char** argv) : QApplication(StartFontConfigLoad(argc), argv)
{
    setApplicationName(QStringLiteral("Quillory"));
    setApplicationVersion(QStringLiteral("%1.%2.%3").arg(VersionMajor()).arg(VersionMinor()).arg(VersionFix()));
}

int App::VersionMajor() { return AppVersion::Major(); }
int App::VersionMinor() { return AppVersion::Minor(); }
int App::VersionFix() { return AppVersion::Fix(); }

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
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono"));
}

namespace {

// Runs a task once a window is on screen, after its first frame: or after a while at the latest,
// for a window that never shows.
class AfterFirstFrame : public QObject
{
public:
    AfterFirstFrame(QWidget* window, std::function<void()> task) : m_task(std::move(task))
    {
        window->winId();
        window->windowHandle()->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Run(); });
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The frame is drawn while the expose is handled: the task runs right after it.
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(o)->isExposed())
            QTimer::singleShot(0, this, [this] { Run(); });
        return false;
    }

private:
    void Run()
    {
        if (m_task)
            std::exchange(m_task, nullptr)();
        deleteLater();
    }
    std::function<void()> m_task;
};

} // namespace

void App::SetUpCaches()
{
    // The style keeps pictures of the controls it drew, under keys that a repainted table keeps
    // making anew: at the default 10 MB the cache only ever grows over a session. The program's
    // few controls fit in far less.
    QPixmapCache::setCacheLimit(1024);
}

App::~App()
{
    FinishFontConfigLoad();
}

bool App::StartUp()
{
    FinishFontConfigLoad();
    SetUpFonts();
    SetUpCaches();
    LoginMenubar::Instance();
    // The application's Open runs first, so the windows may rely on the shared objects.
    if (!OpenShared())
        return false;
    // The table window opens behind the Login window: building it and handing it the rules
    // right after the Login window's first frame keeps it off the way to that frame. A click
    // cannot come sooner, and whatever uses the table first builds it anyway.
    Login::TableAfterFirstFrame(true);
    Login* login = Login::Instance();
    Login::TableAfterFirstFrame(false);
    login->show();
    // Nothing draws a card or a firework before a game is hosted or joined: decoding them
    // after the Login window's first frame keeps them off the way to it, and still long
    // before anyone can click.
    new AfterFirstFrame(login, [login = QPointer<Login>(login)] {
        if (login)
            login->RulesToTable();
        LoadPictures();
    });
    return true;
}

bool App::EventOpen()
{
    if (!OpenShared())
        return false;
    LoadPictures();
    return true;
}

bool App::OpenShared()
{
    using namespace znkGlobals;
    if (Platform::Get().MainScreenHeight() < 600) {
        Platform::Get().MsgBox(QStringLiteral("ZNK: 800x600 video resolution required."));
        QCoreApplication::exit(0);
        return false;
    }
    NameCheck = QRegularExpression(QStringLiteral("[a-zA-Z0-9]"));
    if (!RndVal)
        RndVal = new RandomGen();
    if (!HostSocket)
        HostSocket = new cServer();
    HostSocket->ForgetBans();
    Scores.clear();
    return true;
}

void App::LoadPictures()
{
    using namespace znkGlobals;
    TheDeck = {nullptr};
#define ZNK_APPEND(n) TheDeck.append(Assets::n());
    ZNK_CARD_PICTURES(ZNK_APPEND)
#undef ZNK_APPEND
    Fireworks = {nullptr};
#define ZNK_APPEND(n) Fireworks.append(Assets::n());
    ZNK_FIREWORK_PICTURES(ZNK_APPEND)
#undef ZNK_APPEND
}

bool App::EventUnhandledException(int number)
{
    Platform::Get().MsgBox(QStringLiteral("ZNK: Error #") + QString::number(number));
    return true;
}

bool App::notify(QObject* receiver, QEvent* event)
{
    try {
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
