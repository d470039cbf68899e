#pragma once

#include <QApplication>
#include <QList>
#include <QString>

// A file type the program declares at start; nothing reads them.
struct FileType
{
    QString name;
    QStringList extensions;
    QString typeCode;
    QString creatorCode;
};

// The application object: start-up of the shared objects and the last word on errors that
// no handler caught.
class App : public QApplication
{
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static int VersionMajor();
    static int VersionMinor();
    static int VersionFix();
    static const QList<FileType>& FileTypes();

    // Maps the table font onto what is installed.
    static void SetUpFonts();
    // Bounds the style's cache of drawn control pictures.
    static void SetUpCaches();
    // The start-up sequence: the menu bar, the application's Open, then the Login window; the
    // table window and the pictures once it is on screen.
    // false when the program must end at once.
    static bool StartUp();
    // The application's Open event: the shared objects, then the card pictures and the
    // fireworks frames. false when the screen is too small and the program quits.
    static bool EventOpen();
    // The Open event's two halves; start-up runs the second after the Login window's first frame.
    static bool OpenShared();
    static void LoadPictures();
    // An error that no handler caught: tell the user and carry on.
    static bool EventUnhandledException(int number);

    bool notify(QObject* receiver, QEvent* event) override;
};

// An error of the program with the number shown to the user.
class ZnkError : public std::runtime_error
{
public:
    ZnkError(int number, const std::string& what) : std::runtime_error(what), m_number(number) {}
    int Number() const { return m_number; }

private:
    int m_number;
};
