#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>

class RobotTable;
class RuleCells;

// A robot player's model of its team's side of the table and the plan of its turn, free of
// sockets and widgets: each host line it handles may append game lines to AutoSend. The
// model changes when a line is queued, not when the host applies it.
class AutoStrategy
{
public:
    static constexpr int Slots = 12;

    // What the handler of one line asks of its owner.
    enum class Verdict { Stay, Leave };

    // A reply to the partner's chat and what goes with it on the host's own machine.
    struct ChatAnswer
    {
        QString line;     // "|Chat|..." or empty
        QString speech;   // text to speak, empty for none
        bool cowbell = false;
    };

    AutoStrategy();
    virtual ~AutoStrategy() = default;

    void SetTable(const RobotTable* table) { m_table = table; }
    // The shared coin: an integer drawn from 0 to 1. Defaults to the program's RndVal.
    std::function<int()> Coin;

    // Fields of the robot.
    QVector<int32_t> AutoHand;
    bool HasMeld = false;
    bool AutoTurn = false;
    std::array<int32_t, Slots> AutoWildCount{};
    std::array<int32_t, Slots> AutoNaturalCount{};
    bool HasFoot = false;
    QString uName;
    QStringList AutoSend;
    std::array<bool, Slots> AutoRed{};
    std::array<bool, Slots> AutoBlack{};
    QStringList PartnerBooks;
    int32_t PartIdx = 0;
    bool NoGo = false;
    // Program lines for the host's chat pane, oldest first; the owner takes them.
    QStringList Notices;

    // Book tests over the tally.
    int GetDirty() const;
    int GetClean(bool flag) const;
    int CleanCount() const;
    bool RedB() const;
    bool BlackB() const;
    int DirtyCount(int start) const;
    bool OtherTeamGreen() const;
    bool CanBlackBook(int start) const;
    bool CanGo() const;

    // Wild-card plays; each takes its cards from the end of wilds.
    void PlayWildBook(QVector<int32_t>& wilds, bool stopAtSeven);
    void PlayWildsOnDirty(QVector<int32_t>& wilds);
    void MakeDirtyMelds(QVector<int32_t>& wilds, int lowest);

    // The host's lines, by command; data never empty.
    Verdict GameLine(const QString& data);
    void BookLine(const QString& data);
    void NoBoLine(const QString& data);
    Verdict TurnLine(const QString& data);
    void DealLine(const QString& data);
    ChatAnswer ChatLine(const QString& data);

    // Back to the state of a new round.
    void ResetRound();

private:
    // What one planning pass shares between its phases.
    struct Deal
    {
        int LowRank = 2;
        bool WildBooksOn = false;
        QStringList MeldList;
        QVector<int32_t> WildList;
        int32_t MeldPoints = 0;
        bool InitialNow = false;
        bool WildsToDirty = false;
    };

    const RuleCells& Rules() const;
    int Points(int32_t card) const;
    int PartnerCards() const;
    bool PartnerMayGoOut() const;
    // Whether a play may leave `left` cards in the hand: the table's rule for playing down from
    // the foot (MeldCheck), the robot never playing before its draw.
    bool MayLeave(int left) const;
    int Toss();
    void Queue(const QString& line) { AutoSend.append(line); }
    void BookTo(int slot, int32_t card);
    // Whether the team's pile of that slot, as the tally has it, takes these cards by the
    // table's own meld rules, so the host has no play of an honest robot to refuse.
    bool Takes(int slot, const QVector<int32_t>& cards) const;
    void MarkIfComplete(int slot);
    bool TallyPartner();
    void OpenTurn();
    void Plan();
    void Candidates(Deal& d);
    void InitialMeld(Deal& d);
    void LayMelds(Deal& d);
    void LayOffs();
    void WildStage(Deal& d);
    bool FootGate() const;
    void PlayOut(Deal& d);
    bool CompleteMissingBook(Deal& d);
    void LastCard(Deal& d);
    void RemainingWilds(Deal& d);
    void Closing(Deal& d);
    int ChooseDiscard(const Deal& d) const;
    bool TakeFromHand(int32_t card);
    void MissingCard(const QString& play);

    const RobotTable* m_table = nullptr;
};
