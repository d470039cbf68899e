#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

#include "LobbyHarness.h"
#include "protocol/pSocket.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// Hal hosts, online through a scripted lobby, which sends a burst of lobby chat with a relayed
// player's seat request right behind it, all in one write.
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


    AtRequest Burst(ScriptedLobby& script, int lines)
    {
        AtRequest at;
        const QSignalSpy edits(login->PlixChat()->document(), &QTextDocument::blockCountChanged);
        QElapsedTimer clock;
        // After the window's own handler: the line has been handled.
        const auto watch = QObject::connect(login->PlixSock(), &PlixSocket::CmdReceived, login,
                                            [&](const QString& c, const QString&) {
                                                if (c != QLatin1String("GameOn") || at.seen)
                                                    return;
                                                at = {true, int(edits.count()), login->PlixChat()->LineCount(),
                                                      login->PlixChat()->LineText(login->PlixChat()->LineCount() - 1),
                                                      HostSocket->pSocks.size(), clock.elapsed()};
                                            });
        QStringList burst;
        for (int k = 1; k <= lines; ++k)
            burst << QStringLiteral("ChatMe|Cr%1|a line of lobby chat, number %2").arg(k % 240).arg(k);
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
        bool shown;   // the Login window; a host's player has the table in front
    };
    const Case cases[] = {{50, true}, {3000, true}, {50, false}, {3000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, window " << (c.shown ? "shown" : "hidden"));
        ScriptedLobby script;
        ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));
        login->HostButton_Action();
        ASSERT_TRUE(HostSocket->IsListening());
        if (!c.shown)
            login->hide();
        const AtRequest at = Burst(script, c.lines);
        ASSERT_TRUE(at.seen);
        // Every chat line before it was taken, and the request was handled (a bridge opened).
        EXPECT_TRUE(at.last.endsWith(QStringLiteral("[Cr%1] a line of lobby chat, number %2").arg(c.lines % 240).arg(c.lines)))
            << at.last.toStdString();
        EXPECT_EQ(at.bridges, 1);
        // The chat was drawn at most once for every 200 ms the lines took, however many came;
        // never while the window is hidden.
        if (c.shown)
            EXPECT_LE(at.edits, 1 + at.ms / 200) << at.ms << " ms";
        else
            EXPECT_EQ(at.edits, 0);
        // The relayed player is answered.
        EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Hon|Client|Connected")); }));

        // Shown again, the window draws what the pane kept, the newest line last.
        login->show();
        EXPECT_TRUE(WaitUntil([&] {
            const QTextDocument* doc = login->PlixChat()->document();
            return doc->blockCount() == login->PlixChat()->LineCount() && doc->lastBlock().text() == at.last;
        }));
        if (!c.shown)
            ASSERT_NO_FATAL_FAILURE(ActivateLogin());
        login->HostButton_Action();
        TearDown();
        SetUp();
    }
}

} // namespace
