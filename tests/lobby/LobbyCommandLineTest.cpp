#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <string>

// The stand-in lobby program itself, started as players start it.
namespace {

// Ample for a start on a starved machine; a good start is over as soon as the line comes.
constexpr int kStartWait = 30000;

class LobbyProgram
{
public:
    explicit LobbyProgram(const QString& minimumVersion)
    {
        process.start(QStringLiteral(QUILLORY_LOBBY),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--min-version"), minimumVersion});
    }
    ~LobbyProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kStartWait);
        }
    }

    // The first line on stdout, or an empty text once the program has ended or the time is up.
    QString FirstLine()
    {
        const QDeadlineTimer deadline(kStartWait);
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(int(deadline.remainingTime())) && !process.canReadLine())
                return QString();
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    QProcess process;
};

// The value as a failure names it: quoted, so that an empty one shows.
std::string Quoted(const QString& text)
{
    return '"' + text.toStdString() + '"';
}

} // namespace

TEST(LobbyCommandLineTest, ABadMinimumVersionIsRefusedWithAMessage)
{
    const QString cases[] = {QStringLiteral("abc"), QStringLiteral("99x"), QStringLiteral("-1"), QString(),
                             QStringLiteral("+5"), QStringLiteral(" 5"), QStringLiteral("2147483648"),
                             QStringLiteral("99999999999")};
    for (const QString& value : cases) {
        LobbyProgram lobby(value);
        ASSERT_TRUE(lobby.process.waitForFinished(kStartWait)) << Quoted(value);
        EXPECT_EQ(lobby.process.exitStatus(), QProcess::NormalExit) << Quoted(value);
        EXPECT_EQ(lobby.process.exitCode(), 2) << Quoted(value);
        // It says what would do.
        const QString said = QString::fromUtf8(lobby.process.readAllStandardError());
        EXPECT_TRUE(said.contains(QLatin1String("minimum version")) && said.contains(QLatin1String("0 to 2147483647")))
            << Quoted(value) << ' ' << Quoted(said);
        EXPECT_TRUE(lobby.process.readAllStandardOutput().isEmpty()) << Quoted(value);
    }
}

TEST(LobbyCommandLineTest, AGoodMinimumVersionStartsTheLobby)
{
    const QString cases[] = {QStringLiteral("0"), QStringLiteral("27"), QStringLiteral("28"), QStringLiteral("2147483647")};
    for (const QString& value : cases) {
        LobbyProgram lobby(value);
        const QString line = lobby.FirstLine();
        EXPECT_TRUE(line.startsWith(QLatin1String("quillory-lobby: stand-in lobby listening on 127.0.0.1:")))
            << Quoted(value) << ' ' << Quoted(line);
        EXPECT_NE(line.section(u':', -1).toUInt(), 0u) << Quoted(value) << ' ' << Quoted(line);
        EXPECT_EQ(lobby.process.state(), QProcess::Running) << Quoted(value);
    }
}
