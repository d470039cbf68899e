#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>
#include <cstdint>

class BookTable;
class MeldTable;
class QPainter;

// The local player's moves, the same whoever asks (a click, a bench, a test): the rules
// checked as for a click, a refusal shown in the prompt with a beep, then the move played and
// made known. Also the initial meld of the local side and the clicks on hand, books and pile.
class PlayerMoves
{
public:
    PlayerMoves(MeldTable& table, BookTable& books);

    bool Hand_MouseDown(int x, int y);
    bool Books_MouseDown(int book, int x, int y);
    bool Discard_MouseDown(int x, int y);
    void Discard_Paint(QPainter& g);
    void Draw_Action();

    bool CanMeld(bool withDiscard);
    void CheckMeld();
    bool GoGreen();

    bool DrawOffered() const;
    bool DiscardCard(int32_t card);
    bool MeldOnto(int book, const QVector<int32_t>& cards);
    bool TakePile(int book, const QVector<int32_t>& cards);

private:
    // A refusal in the prompt with a beep, the Rounds row repainted, the own row's points,
    // the initial meld taken back into the hand, the host's own foot taken up, going out,
    // and the host completing a pick-up.
    void Refuse(const QString& text);
    void RefreshRounds();
    int32_t OwnRowPoints() const;
    void TakeBackOwnRow();
    void TakeUpOwnFoot();
    void GoOutNow();
    void CompleteHostPickUp();
    // Exactly these cards selected in the hand; false, nothing changed, when it lacks one.
    bool SelectOnly(const QVector<int32_t>& cards);
    // The pick-up of the pile with the selected cards: started (the top greyed) once the
    // cards match it and reach the minimum, or withdrawn.
    bool StartPickUp();
    void CancelPickUp();

    MeldTable& m_table;
    BookTable& m_books;
    QPixmap m_greyTop;
};
