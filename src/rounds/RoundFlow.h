#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class RoundTable;

// The course of a round: starting and stopping games, the deal, passing the turn, the draw,
// and scoring on the host. Sees the table only through RoundTable.
class RoundFlow
{
public:
    explicit RoundFlow(RoundTable& table);

    // A seat's card-count status text and its broadcast, passing the turn, and stopping a
    // game (all: also giving up hosting or the joined link).
    QString HandCount(int seat) const;
    void SendHandCount(int seat);
    void ChangeTurn();
    void StopGame(bool all);
    // Scoring a round on the host (outName: who went out, "" when the stock ran out); the
    // partnership form is chosen by SendScores. ShowOut marks a seat out on any copy.
    void SendScores(const QString& outName);
    void SendPartScores(const QString& outName);
    void ShowOut(int seat);
    // Starting a round, moving the starting seat on, handing the remote seat on turn its foot,
    // and closing a round whose stock cannot serve a turn.
    void StartGame();
    void ChangeStart();
    void DealFoot();
    void OutOfCards();
    // The local player's two cards from the stock (the host deals them, a joined copy asks).
    void DrawTwo();

private:
    // The host's own turn: offer the pile, leave the draw to the player, or draw two at once.
    void OwnTurnStart();
    // Scoring: a row's books, what a seat still holds, the going-out notice, a foot shown to
    // all (chatName: how the host's own chat names its owner), the winners.
    int32_t BoardPoints(int row) const;
    int32_t HeldPoints(int seat) const;
    void GoingOut(const QString& outName);
    void RevealFoot(int seat, const QString& chatName);
    void AnnounceWinners(const QStringList& names, const QStringList& players, int32_t best);

    RoundTable& m_table;
};
