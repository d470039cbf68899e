#include <QProcess>
#include <memory>

#include "HostedTable.h"

using namespace znkGlobals;
using hostharness::WaitUntil;

namespace {

// A round takes many lines through three programs; a ceiling for a starved machine.
constexpr int kRoundWait = 60000;

// A joined player's own program (tests/programs/JoinedPlayer.cpp), and what it reports.
class JoinedProgram
{
public:
    JoinedProgram(int port, const QString& name)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(JOINED_PLAYER), {QString::number(port), name});
    }
    ~JoinedProgram() { Close(); }

    // The player closes the program: its connection ends as the system ends it.
    void Close()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(kRoundWait);
    }
    void Tell(const char* command) { m_process.write(QByteArray(command) + '\n'); }

    // The table as the program last showed it: turn holder, own prompt, seats 0..3.
    struct Shown
    {
        QString turn;
        QString prompt;
        QStringList seats;
    };
    Shown Table() const
    {
        for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
            const QStringList f = m_lines[i].split(u'|');
            if (f.size() == 7 && f[0] == QLatin1String("state"))
                return Shown{f[1], f[2], f.mid(3)};
        }
        return {};
    }
    bool WaitShows(const std::function<bool(const Shown&)>& pred)
    {
        return WaitUntil([&] { return pred(Table()); }, kRoundWait);
    }
    // The report of its last move, once it has made one since `from` lines.
    QString WaitPlayed(qsizetype from)
    {
        QString played;
        WaitUntil([&] {
            for (qsizetype i = from; i < m_lines.size() && played.isEmpty(); ++i) {
                if (m_lines[i].startsWith(QLatin1String("played|")))
                    played = m_lines[i];
            }
            return !played.isEmpty();
        }, kRoundWait);
        return played;
    }
    qsizetype Lines() const { return m_lines.size(); }

private:
    QProcess m_process;
    QStringList m_lines;
};

class RejoinedPlayer : public HostedTable
{
protected:
    bool HostOnTurn() const { return RoundOn && TurnIdx == 0 && WhoTurn == PlayerList[0]; }
    // The host's turn as its player plays it: the draw, then the first card.
    void HostPlays()
    {
        if (game->DrawOffered())
            game->DrawTwo();
        game->DiscardCard(game->Hand()->Cards.first().Value);
    }
    // The round runs on, the host playing its turns, until the seat holds the turn.
    bool TurnComesTo(int seat)
    {
        return WaitUntil(
            [&] {
                if (HostOnTurn())
                    HostPlays();
                return RoundOn && TurnIdx == seat && !WhoTurn.isEmpty();
            },
            kRoundWait);
    }
    bool GameErrors() const { return !ChatLines().filter(QStringLiteral("*Game Error")).isEmpty(); }
};

// "Joe1" leaves during the round and comes back as "JOE1" from the same address: the seat goes
// back under the host's spelling, which its own table, the host and the other player all show,
// and its moves, made through its own program, are taken as its turns come.
TEST_F(RejoinedPlayer, ComingBackUnderOtherCapitalsPlaysOnUnderTheKeptSpelling)
{
    Host(QStringLiteral("Hosty"), 1);
    auto joe = std::make_unique<JoinedProgram>(port, QStringLiteral("Joe1"));
    ASSERT_TRUE(WaitUntil([&] { return SeatOf(QStringLiteral("Joe1")) == 1 && server->Get(QStringLiteral("Joe1")); }, kRoundWait));
    JoinedProgram cy(port, QStringLiteral("Cy"));
    ASSERT_TRUE(WaitUntil([&] { return SeatOf(QStringLiteral("Cy")) == 2 && server->Get(QStringLiteral("Cy")); }, kRoundWait));
    cy.Tell("always");
    ASSERT_TRUE(Choose(game->GameStart()));
    ASSERT_TRUE(RoundOn);

    ASSERT_TRUE(joe->WaitShows([](const auto& t) { return !t.turn.isEmpty(); }));
    joe->Close();
    ASSERT_TRUE(WaitUntil([&] { return game->Foot(1)->uName.isEmpty() && !game->Strike(1)->isHidden(); }, kRoundWait));

    joe = std::make_unique<JoinedProgram>(port, QStringLiteral("JOE1"));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("JOE1")) && game->Strike(1)->isHidden(); }, kRoundWait));
    EXPECT_EQ(PlayerList[1], QStringLiteral("Joe1"));
    EXPECT_EQ(game->PlayerName(1)->text(), QStringLiteral("Joe1"));
    EXPECT_EQ(server->Get(QStringLiteral("joe1"))->UserName, QStringLiteral("Joe1"));

    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(TurnComesTo(1));
        EXPECT_EQ(WhoTurn, QStringLiteral("Joe1"));
        EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Joe1's Turn ]"));
        // Every table names the turn holder as the host does.
        ASSERT_TRUE(joe->WaitShows([](const auto& t) { return t.turn == QLatin1String("Joe1"); }));
        EXPECT_EQ(joe->Table().seats.value(0), QStringLiteral("Joe1"));
        EXPECT_TRUE(joe->Table().prompt.startsWith(QLatin1String("[ Your Turn"))) << joe->Table().prompt.toStdString();
        ASSERT_TRUE(cy.WaitShows([](const auto& t) { return t.turn == QLatin1String("Joe1"); }));
        EXPECT_EQ(cy.Table().prompt, QStringLiteral("[ Joe1's Turn ]"));
        EXPECT_TRUE(cy.Table().seats.contains(QStringLiteral("Joe1")));

        const qsizetype pile = Discards.size();
        const qsizetype from = joe->Lines();
        joe->Tell("play");
        EXPECT_EQ(joe->WaitPlayed(from).section(u'|', 0, 1), QStringLiteral("played|1"));
        // The host took the discard and passed the turn on; the player is still seated.
        ASSERT_TRUE(WaitUntil([&] { return Discards.size() > pile && TurnIdx != 1; }, kRoundWait));
        EXPECT_FALSE(GameErrors()) << ChatLines().join(u'\n').toStdString();
        EXPECT_NE(server->Get(QStringLiteral("Joe1")), nullptr);
    }
}

} // namespace
