#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "protocol/GameLine.h"

class BevelButton;
class BookCanvas;
class CanvasControl;
class FireworkTimer;
class FootCanvas;
class HandCanvas;
class LineControl;
class PlayerText;
class PlixSocket;
class QPushButton;
class QTimer;
class RectangleControl;
class RegExField;
class ScrollField;
class StaticText;

// What the joined player's link needs of the table window, of the book table, the round and
// the lobby window above it. A seat or book outside the table gives nullptr.
class JoinedTable
{
public:
    virtual ~JoinedTable() = default;

    // The window's controls.
    virtual PlixSocket* Client() const = 0;                 // the link to the host
    virtual StaticText* StaticText1() const = 0;            // the link's colour mark
    virtual ScrollField* Chat() const = 0;                  // the chat pane
    virtual PlayerText* PlayerName(int seat) const = 0;     // a seat's name
    virtual StaticText* HostMsg(int seat) const = 0;        // a seat's status line
    virtual StaticText* ScoreMsg(int seat) const = 0;       // a seat's score
    virtual RectangleControl* TurnColor(int seat) const = 0; // a seat's on-turn band
    virtual LineControl* Strike(int seat) const = 0;        // the line through an empty seat
    virtual FootCanvas* Foot(int seat) const = 0;           // a seat's foot
    virtual BookCanvas* Books(int book) const = 0;          // a book slot, nullptr past the last
    virtual HandCanvas* Hand() const = 0;                   // the own hand
    virtual CanvasControl* Discard() const = 0;             // the discard pile
    virtual BevelButton* Draw() const = 0;                  // the draw button
    virtual FireworkTimer* ShowFireworks() const = 0;       // the winners' show
    virtual QTimer* BlowHorn() const = 0;                   // the reminder on the own turn

    // The table's own state.
    virtual bool AutoDraw() const = 0;                      // draw two without offering the pile
    virtual bool RulesReceived() const = 0;                 // the host's rules reached the table
    virtual void SetRulesReceived(bool on) = 0;
    virtual bool InitialMeldMade() const = 0;               // the own side may play this round
    virtual void SetInitialMeldMade(bool on) = 0;
    virtual void SetMeldMinimum(int32_t points) = 0;        // the initial meld's points this round
    virtual void SetPref(int option, int choice) = 0;       // a rule; a bad one ends the link
    virtual void SetRBWP(int black, int red, int wild, bool partners) = 0; // book rules, partners

    // The book table and the initial meld.
    virtual void LayMeld(const GameLine::BookData& meld) = 0;                 // a meld line laid down
    virtual bool RemoveBook(const GameLine::NoBookData& takeBack) = 0;       // a take-back line
    virtual bool UndoMark(const std::optional<GameLine::UndoData>& undo) = 0; // a commit mark
    virtual void UndoBooks(int seat) = 0;                   // a seat's uncommitted cards back
    virtual void ResetBook(BookCanvas* book) = 0;           // one book emptied
    virtual void NoUndo(int seat) = 0;                      // a seat's books committed
    virtual bool CanMeld(bool withDiscard) = 0;             // the hand reaches the minimum
    virtual void CheckMeld() = 0;                           // the own side's melds counted
    // The pile of this size and top card may be taken under these rule choices.
    virtual bool PileOpen(int pileSize, int32_t top, int threesChoice, int discardsChoice) const = 0;

    // The round.
    virtual void StopGame(bool all) = 0;                    // the game stopped (all: the link too)
    virtual void ShowOut(int seat) = 0;                     // a seat marked out

    // The lobby window; the others only while LobbyOpen().
    virtual bool LobbyOpen() const = 0;
    virtual void HideLobby() = 0;
    virtual RegExField* LobbyJoinName() const = 0;          // the name to join with
    virtual RegExField* LobbyEntry() const = 0;             // the lobby's chat entry line
    virtual QPushButton* LobbyJoinButton() const = 0;
    virtual std::optional<QString> TakeLobbyJoinPassword() = 0; // kept for one join, then gone
    virtual PlixSocket* LobbyLink() const = 0;              // the link to the lobby
    virtual QString LobbyLastJoin() const = 0;              // the host joined through the lobby
};
