#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

#include "LobbyHarness.h"
#include "protocol/pSocket.h"
#include "widgets/ScrollField.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// Hal hosts, online through a scripted lobby, which sends a burst of lobby chat or of pages with a
// relayed player's seat request right behind it, all in one write.
class ChatBurstTest : public HostingLobbyTest
{
protected:
    // What the program had done when it handled the seat request.
    struct AtRequest
    {
        bool seen = false;
        int edits = 0;       // edits of the chat pane that changed its line count
        int kept = 0;        // the pane's lines
        QString last;        // its newest one
        qsizetype bridges = 0;
        qint64 ms = 0;       // since the burst was sent
    };


    // Lobby chat goes to the Login window's pane, pages to the table's.
    ScrollField* Pane(bool pages) const { return pages ? game->Chat() : login->PlixChat(); }
    QWidget* Window(bool pages) const { return pages ? static_cast<QWidget*>(game) : login; }

    AtRequest Burst(ScriptedLobby& script, int lines, bool pages)
    {
        AtRequest at;
        ScrollField* pane = Pane(pages);
        const QSignalSpy edits(pane->document(), &QTextDocument::blockCountChanged);
        QElapsedTimer clock;
        // After the window's own handler: the line has been handled.
        const auto watch = QObject::connect(login->PlixSock(), &PlixSocket::CmdReceived, login,
                                            [&](const QString& c, const QString&) {
                                                if (c != QLatin1String("GameOn") || at.seen)
                                                    return;
                                                at = {true, int(edits.count()), pane->LineCount(),
                                                      pane->LineText(pane->LineCount() - 1), HostSocket->pSocks.size(),
                                                      clock.elapsed()};
                                            });
        QStringList burst;
        for (int k = 1; k <= lines; ++k) {
            burst << (pages ? QStringLiteral("Pageer|Cr%1.%2").arg(k % 240).arg(k)
                            : QStringLiteral("ChatMe|Cr%1|a line of lobby chat, number %2").arg(k % 240).arg(k));
        }
        burst << QStringLiteral("GameOn|Hon|Host|Connect|10.1.2.3|B");
        clock.start();
        script.Send(burst.join(u'\r'));
        EXPECT_TRUE(WaitUntil([&] { return at.seen; }, testsupport::kStreamWait));
        QObject::disconnect(watch);
        return at;
    }
};

TEST_F(ChatBurstTest, ARelayedRequestWaitsForNoDrawingOfTheChatBeforeIt)
{
    struct Case
    {
        int lines;
        bool shown;   // the window of the pane; a host's player has the table in front
        bool pages;   // pages to the table's pane, else lobby chat to the Login window's
    };
    const Case cases[] = {{50, true, false},  {3000, true, false},  {50, false, false}, {3000, false, false},
                          {3000, true, true}, {3000, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << (c.pages ? " pages" : " lines") << ", window "
                                          << (c.shown ? "shown" : "hidden"));
        ScriptedLobby script;
        ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));
        login->HostButton_Action();
        ASSERT_TRUE(HostSocket->IsListening());
        QWidget* window = Window(c.pages);
        ScrollField* pane = Pane(c.pages);
        if (c.shown) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        } else {
            window->hide();
        }
        const AtRequest at = Burst(script, c.lines, c.pages);
        ASSERT_TRUE(at.seen);
        // Every line before it was taken, and the request was handled (a bridge opened).
        const QString newest = c.pages ? QStringLiteral("*Page received from: Cr%1.%2").arg(c.lines % 240).arg(c.lines)
                                       : QStringLiteral("[Cr%1] a line of lobby chat, number %2").arg(c.lines % 240).arg(c.lines);
        EXPECT_TRUE(at.last.endsWith(newest)) << at.last.toStdString();
        EXPECT_EQ(at.bridges, 1);
        // The pane was drawn at most once for every 200 ms the lines took, however many came;
        // never while its window is hidden.
        if (c.shown)
            EXPECT_LE(at.edits, 1 + at.ms / 200) << at.ms << " ms";
        else
            EXPECT_EQ(at.edits, 0);
        // The relayed player is answered.
        EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Hon|Client|Connected")); }));

        // Shown again, the window draws what the pane kept, the newest line last.
        window->show();
        EXPECT_TRUE(WaitUntil([&] {
            const QTextDocument* doc = pane->document();
            return doc->blockCount() == pane->LineCount() && doc->lastBlock().text() == at.last;
        }));
        if (!c.shown && !c.pages) {
            ASSERT_NO_FATAL_FAILURE(ActivateLogin());
        }
        if (c.pages)
            game->hide();
        login->HostButton_Action();
        TearDown();
        SetUp();
    }
}

} // namespace
