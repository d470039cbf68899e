#pragma once

#include <QString>
#include <cstdint>

class BevelButton;
class BookCanvas;
class CanvasControl;
class FireworkTimer;
class FootCanvas;
class HandCanvas;
class LineControl;
class PlayerText;
class PlixSocket;
class QTimer;
class RectangleControl;
class RulesList;
class ScrollField;
class StaticText;

// What the round flow needs of the table window and of the subsystems above it; the Game
// window implements it.
class RoundTable
{
public:
    static constexpr int Seats = 4;
    static constexpr int BookCount = 48;

    virtual ~RoundTable() = default;

    // The window's controls, by seat or book; null outside the range.
    virtual HandCanvas* Hand() const = 0;
    virtual FootCanvas* Foot(int seat) const = 0;
    virtual PlayerText* PlayerName(int seat) const = 0;
    virtual RectangleControl* TurnColor(int seat) const = 0;
    virtual StaticText* HostMsg(int seat) const = 0;
    virtual StaticText* ScoreMsg(int seat) const = 0;
    virtual LineControl* Strike(int seat) const = 0;
    virtual BookCanvas* Books(int book) const = 0;
    virtual BevelButton* Draw() const = 0;
    virtual CanvasControl* Discard() const = 0;
    virtual QTimer* BlowHorn() const = 0;
    virtual ScrollField* Chat() const = 0;
    virtual FireworkTimer* ShowFireworks() const = 0;
    virtual RulesList* Options() const = 0;
    virtual StaticText* StaticText1() const = 0;
    // The joined player's link to its host.
    virtual PlixSocket* Client() const = 0;

    // Whether the local side has made its initial meld, and setting it.
    virtual bool InitialMeldMade() const = 0;
    virtual void SetInitialMeldMade(bool on) = 0;
    // The initial meld's minimum for the round in play.
    virtual void SetMeldMinimum(int32_t points) = 0;
    // The rules list's choice of drawing two at once when the pile is not offered.
    virtual bool AutoDraw() const = 0;

    // The book table: take back a seat's uncommitted cards, empty one book.
    virtual void NoUndo(int seat) = 0;
    virtual void ResetBook(BookCanvas* book) = 0;
    // The initial meld: whether the hand reaches the minimum (turning the marker green), and
    // whether the side already holds books.
    virtual bool CanMeld(bool withDiscard) = 0;
    virtual void CheckMeld() = 0;

    // A line to the host from a joined copy.
    virtual void ClientSend(const QString& line) = 0;

    // A rule choice shown in the rules list, and this copy's own book requirements shown there.
    virtual void SetPref(int option, int choice) = 0;
    virtual void SetLocalRBWP() = 0;

    // The login window: whether it exists, and (only when it does) offering this host to the
    // lobby, its status line, the join controls back to their idle state, the Offline button on.
    virtual bool LobbyOpen() const = 0;
    virtual void LoginSendHostMe(bool star) = 0;
    virtual void LoginSendStatus() = 0;
    virtual void LoginResetJoin() = 0;
    virtual void LoginEnableOffline() = 0;
};
