#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <memory>

#include "melding/BookTable.h"
#include "melding/MeldCheck.h"
#include "melding/MeldTable.h"
#include "melding/PlayerMoves.h"
#include "protocol/GameLine.h"
#include "protocol/JoinedTable.h"
#include "protocol/ServerTable.h"
#include "robot/RobotHost.h"
#include "rounds/RoundTable.h"
#include "shell/TableHooks.h"
#include "shell/ZnkWindow.h"

class AutoSocket;
class BevelButton;
class BookCanvas;
class CanvasControl;
class FireworkTimer;
class FootCanvas;
class HandCanvas;
class JoinedLink;
class LineControl;
class MenuItem;
class PlayerText;
class PlixSocket;
class QMenu;
class QPainter;
class QScrollBar;
class QTimer;
class RectangleControl;
class RegExField;
class RobotSeats;
class RoundFlow;
class RulesList;
class ScrollField;
class StaticText;

// The table window. One instance for the whole run, made on first use; its controls sit at
// the small table's coordinates until a table size is applied.
class Game : public ZnkWindow, public TableHooks, public MeldTable, public JoinedTable,
             public ServerTable, public RoundTable, public RobotHost
{
    Q_OBJECT
public:
    static constexpr int Seats = 4;
    static constexpr int BookCount = 48;
    static constexpr int Robots = 3;

    static Game* Instance();
    static bool Exists();
    ~Game() override;

    // Window state.
    bool CanPlay = false;
    int32_t PtP = 0;
    bool HasPref = false;
    // Kept by the rules list, whose heading shows it.
    bool AutoDraw() const;
    void SetAutoDraw(bool on);

    // Controls by seat, book and robot.
    RectangleControl* TurnColor(int seat) const { return At(m_turnColor, seat); }
    HandCanvas* Hand() const { return m_hand; }
    PlayerText* PlayerName(int seat) const { return At(m_playerName, seat); }
    BookCanvas* Books(int book) const { return At(m_books, book); }
    FootCanvas* Foot(int seat) const { return At(m_foot, seat); }
    LineControl* Strike(int seat) const { return At(m_strike, seat); }
    StaticText* HostMsg(int seat) const { return At(m_hostMsg, seat); }
    StaticText* StaticText1() const { return m_staticText1; }
    QMenu* PlayerMenu(int k) const { return At(m_playerMenu, k); }
    CanvasControl* Discard() const { return m_discard; }
    BevelButton* Draw() const { return m_draw; }
    StaticText* ScoreMsg(int seat) const { return At(m_scoreMsg, seat); }
    FireworkTimer* ShowFireworks() const { return m_showFireworks; }
    PlixSocket* Client() const { return m_client; }
    QScrollBar* HandScroll() const { return m_handScroll; }
    RegExField* Send() const { return m_send; }
    RulesList* Options() const { return m_options; }
    // The robots' connections.
    AutoSocket* AutoPlayer(int k) const { return At(m_autoPlayer, k); }
    QTimer* AutoTimer(int k) const { return At(m_autoTimer, k); }
    ScrollField* Chat() const { return m_chat; }
    QTimer* BlowHorn() const { return m_blowHorn; }

    // TableHooks
    void ChatAdd(const QString& line) override;
    void ShowNoDiscard() override;
    QString SeatName(int seat) const override;
    void SetSeatName(int seat, const QString& text) override;
    bool SeatGreyed(int seat) const override;
    void SetSeatNote(int seat, const QString& text) override;
    void ShowStrike(int seat, bool shown) override;
    void ClearSeat(int seat) override;
    void ForgetFootOwner(int seat) override;
    void ShowScore(int seat, const QString& text) override;
    int32_t RoundMinimum() const override;
    void SendStatus() override;

    // JoinedTable, besides the controls and the calls of the same name.
    bool RulesReceived() const override;
    void SetRulesReceived(bool on) override;
    bool InitialMeldMade() const override;
    void SetInitialMeldMade(bool on) override;
    void SetMeldMinimum(int32_t points) override;
    void LayMeld(const GameLine::BookData& meld) override;
    bool PileOpen(int pileSize, int32_t top, int threesChoice, int discardsChoice) const override;
    bool LobbyOpen() const override;
    void HideLobby() override;
    RegExField* LobbyJoinName() const override;
    RegExField* LobbyEntry() const override;
    QPushButton* LobbyJoinButton() const override;
    std::optional<QString> TakeLobbyJoinPassword() override;
    PlixSocket* LobbyLink() const override;
    QString LobbyLastJoin() const override;

    // ServerTable, besides the controls and round calls above of the same name.
    MeldResult ApplyMeld(const QString& data) override;
    MeldResult ApplyMeld(const GameLine::BookData& meld) override;
    bool JudgePickUp(int seat, const QString& rest, const QString& sender) const override;
    MoveVerdict::Meld JudgeMeld(int seat, int slot, const QVector<int32_t>& cards) const override;
    MoveVerdict::Discard JudgeDiscard(int seat, const QString& data) const override;
    int PickUpExtra(int below) const override;

    // MeldTable: the state and the round's rules the moves read.
    BookChoices LocalBookChoices() const override;
    QVector<int32_t> StoredFootCards(const QString& stored) const override;

    // Control event handlers; array handlers get the member's index first.
    bool Hand_MouseDown(int x, int y);
    bool PlayerName_MouseDown(int seat, int x, int y);
    bool Books_MouseDown(int book, int x, int y);
    bool StaticText1_MouseDown(int x, int y);
    void PlayerMenu_Action(int k, const QString& item);
    bool Discard_MouseDown(int x, int y);
    void Discard_Paint(QPainter& g);
    void Draw_Action();
    void Client_HashReceived(const QString& letter);
    void Client_ErrReceived(const QString& text);
    void Client_CmdReceived(const QString& command, const QString& data);
    void Client_Disconnected();
    void Client_ZNKConnected();
    void Client_ErrFlood();
    void Send_EnterKey();
    QString Send_RegExPattern();
    void AutoPlayer_ErrReceived(int k, const QString& text);
    void AutoPlayer_Disconnected(int k);
    void AutoPlayer_CmdReceived(int k, const QString& command, const QString& data);
    void AutoPlayer_ZNKConnected(int k);
    void AutoTimer_Action(int k);
    void Chat_Opened();
    bool Chat_KeyDown(const QString& key);
    void BlowHorn_Action();

    // Menu items of the window's bar; no item is cached.
    MenuItem* GameMenu() const;
    MenuItem* AddAuto() const;
    MenuItem* UntitledMenu0() const;
    MenuItem* GameStop() const;
    MenuItem* GameStart() const;
    MenuItem* UntitledMenu1() const;
    MenuItem* NextRound() const;
    MenuItem* EditMenu() const;
    MenuItem* EditClear() const;
    MenuItem* EditPaste() const;
    MenuItem* EditCopy() const;
    MenuItem* EditCut() const;
    MenuItem* FileMenu() const;
    MenuItem* FileQuit() const;
    MenuItem* FileAboutZNK() const;
    MenuItem* UntitledSeparator() const;
    MenuItem* FilePartnerFoot() const;
    MenuItem* FootPref(int index) const;
    MenuItem* FileSound() const;
    MenuItem* SoundPref(int index) const;
    MenuItem* FileSize() const;
    MenuItem* SizePref(int index) const;
    MenuItem* UntitledMenu2() const;
    MenuItem* FileConnect() const;
    void AddMenuHandlers();

    // Window events.
    void Event_Close() override;
    void Event_EnableMenuItems() override;
    void Event_Open() override;
    void Event_Resized() override;
    bool Event_CancelClose(bool appQuitting) override;

    // Menu actions; each reports the choice as handled.
    bool GameStart_Action();
    bool GameStop_Action();
    bool FileConnect_Action();
    bool NextRound_Action();
    bool FileAboutZNK_Action();
    bool AddAuto_Action();
    bool SizePref_Action(int index);
    bool SoundPref_Action(int index);
    bool FootPref_Action(int index);

    // Table size 0 Small, 1 Medium, 2 Large; false (nothing changed) when not applied: a size
    // the main screen is too low for (with a beep) or no size at all.
    bool SetSizePref(int size);
    // Rules and local preferences reaching the table.
    void SetPref(int option, int choice);
    void SetSndPref(int choice);
    void SetFootPref(int choice);
    void SetSpeedPref(int choice);
    // The book requirements and the wild book in the rules list, and the partnership rows.
    void SetRBWP(int black, int red, int wild, bool partners);
    // SetRBWP with this copy's own BlackBooks, RedBooks and WildBook choices and Partners.
    void SetLocalRBWP();
    void ShowPartners(bool on);

    // Round flow on the host: a seat's card-count status text and its broadcast, passing the
    // turn, and stopping a game (all: also giving up hosting or the joined link).
    QString HandCount(int seat) const;
    void SendHandCount(int seat);
    void ChangeTurn();
    void StopGame(bool all);
    // Scoring a round on the host (outName: who went out, "" when the stock ran out); the
    // partnership form is chosen by SendScores. ShowOut marks a seat out on any copy.
    void SendScores(const QString& outName);
    void SendPartScores(const QString& outName);
    void ShowOut(int seat);
    // Starting a round ("Start Game", "Next Round"), moving the starting seat on, handing the
    // remote seat on turn its foot, and closing a round whose stock cannot serve a turn.
    void StartGame();
    void ChangeStart();
    void DealFoot();
    void OutOfCards();
    // The book table: take back a seat's uncommitted cards, empty one book, commit a row.
    void UndoBooks(int seat);
    void ResetBook(BookCanvas* book);
    void NoUndo(int seat);
    // A meld line (owner|slot|cards) applied to the table. On the host a remote seat's cards
    // come out of its record, and a card it lacks or that does not play drops the player.
    // The cards applied are what may be relayed; refused: no further step of the move runs.
    using Meld = BookTable::Meld;
    Meld AddBook(const QString& data);
    Meld AddBook(const GameLine::BookData& meld);
    bool CheckBook(int book, int slot, int32_t card) const;
    // The books of a seat's side, its row, as the meld rules read them.
    QVector<MeldCheck::Book> SideBooks(int seat) const;
    // A take-back line (owner|slot): the book's cards since its commit mark; false, with the
    // error line, for a line that names no book.
    bool RemoveBook(const QString& data);
    bool RemoveBook(const GameLine::NoBookData& takeBack);
    // A commit-mark line (owner|slot|mark); false, with the error line, when it does not fit.
    bool UndoMark(const QString& data);
    bool UndoMark(const std::optional<GameLine::UndoData>& undo);
    // The book requirements: n complete black (red) books are enough; a player's side has both.
    bool HasBlack(int32_t n) const;
    bool HasRed(int32_t n) const;
    bool HasRedBlack(const QString& name) const;
    // The initial meld: whether the hand (with the top discard) reaches PtP, turning the
    // local marker green; the local side's books already holding cards; the marker itself.
    bool CanMeld(bool withDiscard);
    void CheckMeld();
    bool GoGreen();
    // PtP of round 1..4 under a Rounds choice.
    static int32_t InitialMinimum(int roundsChoice, int round);
    // The local player's moves, the same whoever asks (a click, a bench, a test): the rules
    // checked as for a click, a refusal shown in the prompt with a beep, then the move played
    // and made known. Cards are values 1..54.
    // The two cards from the stock (the host deals them, a joined copy asks).
    void DrawTwo();
    // The draw still open this turn: the pile offered, or the draw left to the player.
    bool DrawOffered() const;
    // One card of the hand onto the pile, going out with it when it is the last and the side
    // holds its books; on the host the turn then passes. false when nothing moved: not the
    // own turn, the draw still open, a pick-up waiting, no such card, or refused.
    bool DiscardCard(int32_t card);
    // These cards of the hand onto a book of the own row (slot 0..11), with the top discard
    // when a pick-up waits; it may complete the pick-up, take up the foot or go out. false
    // when nothing was laid.
    bool MeldOnto(int book, const QVector<int32_t>& cards);
    // The pile while it is offered: the top discard with these cards onto the book, then the
    // pile taken. false when nothing moved (the pile stays offered).
    bool TakePile(int book, const QVector<int32_t>& cards);

    // The joined player's link to its host (direct, or relayed by the lobby when Client's Port
    // is 0) and the interpreter of every line the host sends.
    void SetHashType(const QString& letter);
    void ClientSend(const QString& line);
    // One relay line from the lobby: host name, "Client", kind, rest.
    void ClientSock(const QString& text);
    void ClientSockCmd(const QString& cmd, const QString& data);
    // The chat line of a socket error number.
    void LogError(int32_t code);
    // The link is lost: beep, LogError(code), the game stopped.
    void LinkLost(int32_t code);

private:
    Game();
    // Connected to a host, or in a join through the lobby's relay.
    bool Joined() const;
    // This copy ends a link whose host sent what the table cannot take.
    void EndHostLink();
    void Layout();
    void CreateControls();
    MenuItem* BarItem(const char* name, int index = -1) const;

    // RoundTable, besides the calls of the same name above.
    void LoginSendHostMe(bool star) override;
    void LoginSendStatus() override;
    void LoginResetJoin() override;
    void LoginEnableOffline() override;
    // The course of the rounds.
    std::unique_ptr<RoundFlow> m_rounds;

    template <class T, size_t N> static T At(const std::array<T, N>& a, int i)
    {
        return (i >= 0 && i < int(N)) ? a[size_t(i)] : nullptr;
    }

    std::array<RectangleControl*, Seats> m_turnColor{};
    HandCanvas* m_hand = nullptr;
    std::array<PlayerText*, Seats> m_playerName{};
    std::array<BookCanvas*, BookCount> m_books{};
    std::array<FootCanvas*, Seats> m_foot{};
    std::array<LineControl*, Seats> m_strike{};
    std::array<StaticText*, Seats> m_hostMsg{};
    StaticText* m_staticText1 = nullptr;
    std::array<QMenu*, Robots> m_playerMenu{};
    CanvasControl* m_discard = nullptr;
    BevelButton* m_draw = nullptr;
    std::array<StaticText*, Seats> m_scoreMsg{};
    FireworkTimer* m_showFireworks = nullptr;
    PlixSocket* m_client = nullptr;
    QScrollBar* m_handScroll = nullptr;
    RegExField* m_send = nullptr;
    RulesList* m_options = nullptr;
    std::array<AutoSocket*, Robots> m_autoPlayer{};
    std::array<QTimer*, Robots> m_autoTimer{};
    std::unique_ptr<RobotSeats> m_robotSeats;
    ScrollField* m_chat = nullptr;
    QTimer* m_blowHorn = nullptr;
    std::unique_ptr<JoinedLink> m_joined;

    // The book table and the local player's moves, seeing the window as their MeldTable.
    std::unique_ptr<BookTable> m_bookTable = std::make_unique<BookTable>(*this);
    std::unique_ptr<PlayerMoves> m_moves = std::make_unique<PlayerMoves>(*this, *m_bookTable);
};
