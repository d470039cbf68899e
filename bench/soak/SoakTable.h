#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

class Game;
class cServer;

// One rule set of the table: partnership play and the ChoiceIndexes of the rules the robots
// read.
struct SoakRules
{
    bool partners = false;
    int discards = 0;
    int threes = 0;
    int wild = 0;
    int black = 0;
    int red = 0;

    // The i-th rule set of a run: every choice of each rule in turn.
    static SoakRules Nth(int i);
    QString Name() const;
};

// How one game went.
struct SoakGame
{
    int rounds = 0;
    int wentOut = 0;      // rounds ended by a player going out
    int stockOut = 0;     // rounds closed with the stock used up
    int linesChecked = 0; // host lines after which the cards were counted
    QStringList faults;   // game errors, dropped robots, stalls, cards made or lost
    QStringList notices;  // the robots' own chat notices
};

// The hosting table with three robots in one process, the host's own turns played by a plain
// policy (draw two when the rules leave the draw to it, then discard its lowest card). Robots
// move as fast as the event loop lets them unless their timers are set otherwise.
class SoakTable : public QObject
{
public:
    explicit SoakTable(uint64_t seed);
    ~SoakTable() override;

    // Hosting on a free loopback port and the three robots seated; false when that fails.
    bool Open();
    // Four rounds under the rules, to the winners.
    SoakGame Play(const SoakRules& rules);
    // Robot pacing in ms.
    void SetPace(int ms);

    Game* game = nullptr;
    cServer* server = nullptr;
    // No progress at all for this long ends a round as a stall.
    int stallMs = 10000;

private:
    void ApplyRules(const SoakRules& rules);
    void HostTurn();
    void Watch();
    void Check(const QString& where);

    SoakGame* m_current = nullptr;
    int m_decks = 0;
    bool m_progress = false;
};
