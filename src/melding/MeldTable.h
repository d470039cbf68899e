#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

class BevelButton;
class BookCanvas;
class CanvasControl;
class FootCanvas;
class HandCanvas;
class MenuItem;
class PlayerText;
class QScrollBar;
class QTimer;
class RectangleControl;
class ScrollField;
class StaticText;

// What the book table and the local player's moves need of the table window and of the round
// and the link above them; the Game window implements it.
class MeldTable
{
public:
    static constexpr int Seats = 4;

    // This copy's own Black Books, Red Books and Wild Book choices in the rule menus.
    struct BookChoices
    {
        int black = 0;
        int red = 0;
        int wild = 0;
    };

    virtual ~MeldTable() = default;

    // The seats' controls (seat 0 is this copy's player), the books by BookIndex.
    virtual RectangleControl* TurnColor(int seat) const = 0;
    virtual PlayerText* PlayerName(int seat) const = 0;
    virtual BookCanvas* Books(int book) const = 0;
    virtual FootCanvas* Foot(int seat) const = 0;
    virtual StaticText* HostMsg(int seat) const = 0;
    // The local hand and its scroll bar (none before the window is laid out).
    virtual HandCanvas* Hand() const = 0;
    virtual QScrollBar* HandScroll() const = 0;
    // The discard pile and the draw button beside it.
    virtual CanvasControl* Discard() const = 0;
    virtual BevelButton* Draw() const = 0;
    // The chat pane and the turn reminder's timer.
    virtual ScrollField* Chat() const = 0;
    virtual QTimer* BlowHorn() const = 0;
    // The partner-foot preference items.
    virtual MenuItem* FootPref(int index) const = 0;

    // The local side has made its initial meld; the round's minimum for it.
    virtual bool InitialMeldMade() const = 0;
    virtual void SetInitialMeldMade(bool on) = 0;
    virtual int32_t RoundMinimum() const = 0;
    virtual BookChoices LocalBookChoices() const = 0;

    // The round: pass the turn on the host, score the round, mark a seat out, draw two.
    virtual void ChangeTurn() = 0;
    virtual void SendScores(const QString& outName) = 0;
    virtual void ShowOut(int seat) = 0;
    virtual void DrawTwo() = 0;
    // The cards of a stored foot, in order, as the round reads them.
    virtual QVector<int32_t> StoredFootCards(const QString& stored) const = 0;
    // A line to the host on a joined copy.
    virtual void ClientSend(const QString& line) = 0;
};
