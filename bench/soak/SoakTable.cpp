/*
 * Hosts a table with three robots in one process and plays whole games on it, counting cards after
 * each robot line. The constructor seeds the shuffle and the random generator from one seed. Open
 * must run before Play: it resets the host's shared state, starts listening, seats the robots,
 * waits for all three to connect and only then hooks their connections to Check. Play holds its
 * result in m_current, and Check records nothing while m_current is null or m_decks is zero, so
 * lines outside a dealt round are ignored.
 */
#include "SoakTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "gamewindow/Game.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "robot/AutoSocket.h"
#include "rounds/CardLedger.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

using namespace znkGlobals;

SoakRules SoakRules::Nth(int i)
{
    SoakRules r;
    // Moduli and steps apart, so that over a run each choice meets the others' choices.
    r.partners = i % 2 == 1;
    r.discards = (i / 2) % 8;
    r.threes = i % 7;
    r.wild = i % 3;
    r.black = (i / 5) % 4;
    r.red = (i / 20) % 4;
    // The rule menus never combine a wild book with melded threes.
    if (r.wild > 0 && r.threes == 0)
        r.threes = 1 + (i / 3) % 6;
    // Example for i = 7: partners, discards 3, wild 1, black 1, red 0. Threes starts at 0, so it
    // is raised to 1 + 2 = 3.
    return r;
}

QString SoakRules::Name() const
{
    // The book counts are shown one higher than their stored choices.
    return QStringLiteral("%1 discards %2 threes %3 wild %4 books %5/%6")
        .arg(partners ? QStringLiteral("partners") : QStringLiteral("singles"))
        .arg(discards)
        .arg(threes)
        .arg(wild)
        .arg(black + 1)
        .arg(red + 1);
}

SoakTable::SoakTable(uint64_t seed)
{
    // The same seed gives the same shuffle and random sequence. An existing generator is reseeded
    // rather than replaced.
    SeedShuffle(seed);
    if (RndVal)
        RndVal->Seed(seed ^ 0x9E3779B97F4A7C15ull);
    else
        RndVal = new RandomGen(seed ^ 0x9E3779B97F4A7C15ull);
    game = Game::Instance();
}

SoakTable::~SoakTable()
{
    // The robots are closed before the server stops.
    for (int r = 0; r < Game::Robots; ++r)
        game->AutoPlayer(r)->Close();
    if (server) {
        if (GameOn)
            game->StopGame(false);
        server->Stop();
        // HostSocket is cleared only while it still points at this server.
        if (HostSocket == server)
            HostSocket = nullptr;
        delete server;
    }
    isHost = false;
    // Lets the events queued by the closes and the stop run before the table is gone.
    QCoreApplication::processEvents();
}

bool SoakTable::Open()
{
    // Resets the shared state to a fresh hosted table with only "Hosty" seated.
    isHost = true;
    GameOn = RoundOn = false;
    RoundIdx = 0;
    Partners = false;
    Scores.clear();
    Discards.clear();
    RndDeck.clear();
    HostPassword.clear();
    MaxPlayers = 3;
    MaxUsers = 4;
    PlayerList = {QStringLiteral("Hosty"), QString(), QString(), QString()};
    game->PlayerName(0)->setText(PlayerList[0]);
    server = new cServer();
    HostSocket = server;
    server->Start(0);
    if (!server->IsListening())
        return false;
    for (int r = 0; r < Game::Robots; ++r) {
        AutoSocket* robot = game->AutoPlayer(r);
        robot->SetPort(server->Port());
        connect(robot, &PlixSocket::Disconnected, this, [this, r] {
            if (m_current)
                m_current->faults << QStringLiteral("AutoPlayer%1 dropped").arg(r + 1);
        });
        game->AddAuto_Action();
    }
    QElapsedTimer clock;
    clock.start();
    // Waits up to stallMs, in 50 ms slices, for the three robot connections.
    while (server->cSocks.size() < 3 && clock.elapsed() < stallMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (server->cSocks.size() < 3)
        return false;
    // Only connections present now are watched.
    Watch();
    return true;
}

void SoakTable::SetPace(int ms)
{
    for (int r = 0; r < Game::Robots; ++r)
        game->AutoTimer(r)->setInterval(ms);
}

// The cards are counted after every line the host takes from a robot.
void SoakTable::Watch()
{
    for (cSocket* sock : server->cSocks)
        connect(sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) {
            m_progress = true;
            Check(c + d);
        });
}

void SoakTable::Check(const QString& where)
{
    // Skips lines outside a game, before a deal and after Play ends.
    if (!m_current || !GameOn || m_decks == 0)
        return;
    ++m_current->linesChecked;
    const QString off = CardLedger::Check(*game, m_decks);
    if (!off.isEmpty())
        m_current->faults << where + QStringLiteral(": ") + off;
}

void SoakTable::ApplyRules(const SoakRules& rules)
{
    // Choices is indexed by the option itself, so options DecksRule through DiscardsRule take
    // indexes 0 to 4. All but threes and discards get choice 0.
    const int choices[5] = {0, 0, 0, rules.threes, rules.discards};
    for (int option = DecksRule; option <= DiscardsRule; ++option) {
        Options.SetCell(option, 0, QString::number(choices[option]));
        Options.SetCell(option, 2, RuleItemText(option, choices[option]));
    }
    Partners = rules.partners;
    game->SetRBWP(rules.black, rules.red, rules.wild, rules.partners);
}

void SoakTable::HostTurn()
{
    // Offered the pile or left to draw by hand: the plain policy always draws.
    if (game->DrawOffered())
        game->DrawTwo();
    // A refused discard is recorded with the host's message for seat 0.
    if (!game->DiscardCard(game->Hand()->Cards.first().Value) && m_current)
        m_current->faults << QStringLiteral("host discard refused: ") + game->HostMsg(0)->text();
    Check(QStringLiteral("host discard"));
}

SoakGame SoakTable::Play(const SoakRules& rules)
{
    SoakGame result;
    m_current = &result;
    // A finished or still running game is stopped, so each Play begins a new game.
    if (RoundIdx >= 4 || GameOn)
        game->StopGame(false);
    ApplyRules(rules);
    const int k = Options.Number(DecksRule, 0);
    // Example with PlayerCount() 4: k 0 gives 4 decks, k 1 gives 5, and k 2 or more gives 8.
    const int decks = k > 1 ? 2 * PlayerCount() : PlayerCount() + k;

    for (int round = 1; round <= 4; ++round) {
        game->Chat()->Clear();
        game->StartGame();
        if (!RoundOn) {
            result.faults << QStringLiteral("round %1 did not start").arg(round);
            break;
        }
        // Set only after the deal, so the deal itself is the first check.
        m_decks = decks;
        Check(QStringLiteral("deal"));
        QElapsedTimer idle;
        idle.start();
        while (RoundOn) {
            if (TurnIdx == 0 && SameText(WhoTurn, PlayerList[0])) {
                HostTurn();
                idle.restart();
                continue;
            }
            // Watch's handler raises m_progress on any robot line, and that restarts the idle
            // timer. A full stallMs with no line and no host turn is a stall.
            m_progress = false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (m_progress)
                idle.restart();
            else if (idle.elapsed() > stallMs) {
                result.faults << QStringLiteral("round %1 stalled on %2's turn").arg(round).arg(WhoTurn);
                break;
            }
        }
        // Let the last lines reach every robot before the next deal.
        QCoreApplication::processEvents();
        ++result.rounds;
        const ScrollField* chat = game->Chat();
        bool closed = false;
        for (int i = 0; i < chat->LineCount(); ++i) {
            const QString line = chat->LineText(i);
            if (line.contains(QStringLiteral("*Game Error")))
                result.faults << line;
            else if (line.contains(QStringLiteral("*Error Playing")) || line.contains(QStringLiteral(" has no card to discard"))
                     || line.contains(QStringLiteral(" without the books to go out")))
                result.notices << line;
            if (line.contains(GameLine::RoundClosed()))
                closed = true;
        }
        // A round still on means the wait stopped at a stall, so the game ends here.
        if (RoundOn)
            break;
        (closed ? result.stockOut : result.wentOut) += 1;
        if (!result.faults.isEmpty())
            break;
    }
    // Clearing both stops Check from writing into the result after it is returned.
    m_decks = 0;
    m_current = nullptr;
    return result;
}
