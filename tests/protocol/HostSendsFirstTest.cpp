#include <QPaintEvent>
#include <QWidget>
#include <poll.h>

#include "HostHarness.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// With its table shown, the host writes a relayed line before it repaints anything.
class HostSendsFirst : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        game->show();
        ASSERT_TRUE(WaitUntil([&] { return game->windowHandle() && game->windowHandle()->isExposed(); }));
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&m_filter);
        game->hide();
        HostTest::TearDown();
    }

    // At the first paint of the table after the host has taken `from`'s next line: does `to`
    // hold `expected` by then (taken already, or in its kernel)? Waits for that paint.
    std::optional<bool> HeldAtNextPaint(Peer& to, const QString& from, const QString& expected, const std::function<void()>& act)
    {
        cSocket* sock = server->Get(from);
        if (!sock)
            return std::nullopt;
        m_filter.armed = false;
        m_filter.held.reset();
        m_filter.check = [&to, expected] {
            if (to.lines.contains(expected))
                return true;
            // Nothing runs the loop here: only a line the host has written can arrive.
            pollfd p{int(to.sock.Socket()->socketDescriptor()), POLLIN, 0};
            return ::poll(&p, 1, 2000) == 1;
        };
        m_filter.window = game;
        qApp->installEventFilter(&m_filter);
        // After the host's own handling of the line (connected after it).
        const auto armed = QObject::connect(sock, &PlixSocket::CmdReceived, sock, [this] { m_filter.armed = true; });
        act();
        const bool painted = WaitUntil([&] { return m_filter.held.has_value(); });
        QObject::disconnect(armed);
        qApp->removeEventFilter(&m_filter);
        if (!painted)
            return std::nullopt;
        EXPECT_TRUE(to.WaitFor(expected));
        return m_filter.held;
    }

private:
    struct PaintWatch : QObject
    {
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (armed && !held && e->type() == QEvent::Paint && o->isWidgetType()
                && static_cast<QWidget*>(o)->window() == window) {
                held = check();
            }
            return false;
        }
        bool armed = false;
        std::optional<bool> held;
        std::function<bool()> check;
        QWidget* window = nullptr;
    } m_filter;
};

TEST_F(HostSendsFirst, ARelayedLineIsWithTheOtherPlayersBeforeTheTableRepaints)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto bob = Joined(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    // Nothing of the joins is left on the way to Bob: what reaches him next is the line under test.
    ASSERT_TRUE(CatchUp({ann.get(), bob.get()}));

    // A chat line: the host's pane shows it, and the line goes on to every player.
    const auto chat = HeldAtNextPaint(*bob, QStringLiteral("Ann"), GameLine::Chat(QStringLiteral("[Ann] hello")),
                                      [&] { ann->Send(GameLine::Chat(QStringLiteral("hello"))); });
    ASSERT_TRUE(chat.has_value()) << "the table did not repaint";
    EXPECT_TRUE(*chat);

    // A discard by the player on turn: the pile is drawn anew, and the line goes on.
    GameOn = true;
    RoundOn = true;
    TurnIdx = 1;
    WhoTurn = QStringLiteral("Ann");
    game->Foot(1)->Cards = {5, 6, 7};
    game->Foot(1)->NoDraw = false;
    game->Foot(1)->Enabled = true;
    Discards = {9};
    const auto discard = HeldAtNextPaint(*bob, QStringLiteral("Ann"), GameLine::DisC(QStringLiteral("5"), 2),
                                         [&] { ann->Send(GameLine::Discard(5)); });
    ASSERT_TRUE(discard.has_value()) << "the table did not repaint";
    EXPECT_TRUE(*discard);
}

} // namespace
