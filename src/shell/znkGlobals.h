#pragma once

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

#include "shell/NameScores.h"
#include "shell/RandomGen.h"
#include "shell/RuleCells.h"

class QPixmap;
class Sound;
class cServer;
class TableHooks;

// One rule submenu of the Options menu: its Name, caption, item array Name and items.
struct RuleInfo
{
    const char* name;
    const char* caption;
    const char* itemName;
    QList<const char*> items;
};

// The shared state of the table and the helpers every subsystem uses.
namespace znkGlobals {

// OptionIndex of each rule submenu.
enum OptionIndex : int {
    DecksRule = 0, RoundsRule, BooksRule, ThreesRule, DiscardsRule, BlackBooksRule,
    RedBooksRule, WildBookRule, PlayersRule, JoinsRule, AutoSpeedRule, RuleCount
};
extern const std::array<RuleInfo, RuleCount> RuleTable;
QString RuleItemText(int option, int choice);   // "" outside the table

// The table's state, one object: a fresh table is a new one (NewTable). The names below are
// the ways in, so every reader and writer keeps its name.
struct TableState
{
    // Turn and round.
    bool GameOn = false;
    bool RoundOn = false;
    int32_t RoundIdx = 0;
    int32_t StartIdx = 0;
    int32_t TurnIdx = 0;
    QString WhoTurn;
    bool PlayDiscard = false;
    // A joined copy took the pile; the host's answer with it has not come yet.
    bool PileAsked = false;
    // The pile was taken since it was last painted: the next paint frames it once.
    bool PileJustTaken = false;
    // The own hand was judged to reach the initial-meld minimum; the own turn marker shows
    // it green until it is painted again.
    bool MeldReachable = false;
    // Cards.
    QVector<int32_t> RndDeck;
    QVector<int32_t> Discards;
    int32_t DisCount = 0;
    // Seats and scores.
    std::array<QString, 4> PlayerList;
    bool Partners = false;
    NameScores Scores;
    // Host.
    bool isHost = false;
    int32_t MaxPlayers = 0;
    int32_t MaxUsers = 0;
    QString HostPassword;
    // The rules in force at the table (the Game window's rules list shows them).
    RuleCells Options;
};
inline TableState CurrentTable;
// Every field of the table back to its start, as a program run begins.
void NewTable();

// Turn and round.
inline bool& GameOn = CurrentTable.GameOn;
inline bool& RoundOn = CurrentTable.RoundOn;
inline int32_t& RoundIdx = CurrentTable.RoundIdx;
inline int32_t& StartIdx = CurrentTable.StartIdx;
inline int32_t& TurnIdx = CurrentTable.TurnIdx;
inline QString& WhoTurn = CurrentTable.WhoTurn;
inline bool& PlayDiscard = CurrentTable.PlayDiscard;
inline bool& PileAsked = CurrentTable.PileAsked;
inline bool& PileJustTaken = CurrentTable.PileJustTaken;
inline bool& MeldReachable = CurrentTable.MeldReachable;

// Cards.
inline QVector<int32_t>& RndDeck = CurrentTable.RndDeck;
inline QVector<int32_t>& Discards = CurrentTable.Discards;
inline int32_t& DisCount = CurrentTable.DisCount;
inline QVector<const QPixmap*> TheDeck{nullptr};

// Seats and scores.
inline std::array<QString, 4>& PlayerList = CurrentTable.PlayerList;
inline bool& Partners = CurrentTable.Partners;
inline NameScores& Scores = CurrentTable.Scores;

// Host.
inline bool& isHost = CurrentTable.isHost;
inline cServer* HostSocket = nullptr;
inline int32_t& MaxPlayers = CurrentTable.MaxPlayers;
inline int32_t& MaxUsers = CurrentTable.MaxUsers;
inline QString& HostPassword = CurrentTable.HostPassword;
inline QRegularExpression NameCheck;
inline RandomGen* RndVal = nullptr;

// Lobby.
inline bool isOnline = false;

// Local preferences and sound.
inline int32_t BigGame = 0;
inline bool SndOn = false;
inline bool SndFX = false;
inline bool PartFoot = true;
inline bool QuitNow = false;

// Fireworks.
inline QVector<const QPixmap*> Fireworks{nullptr};
inline int32_t FireIdx = 0;
inline int32_t FirePoint = 0;

inline RuleCells& Options = CurrentTable.Options;
// What the shell's helpers tell the table; set by the Game window.
inline TableHooks* Table = nullptr;

// The one text comparison for names, heads, keywords and passwords: a name's (PlayerName::Same).
bool SameText(const QString& a, const QString& b);
bool ContainsText(const QString& haystack, const QString& needle);
// The number a field begins with (optional sign, then digits), 0 when none; 32-bit.
int32_t LeadingNumber(const QString& field);

// "*Error processing '<operation>' command" in the table's chat pane: data that a record or
// the interpreter could not apply, and so left alone.
void ErrorProcessing(const QString& operation);

// Played by the platform, so it lives above the plain state.
void PlaySnd(const Sound* sound);
bool PrivateIP(const QString& address);
QString GetVersion();
QString GetVersion(int major, int minor, int fix);

// Seats.
int32_t PlayerCount();
QString GetTeam(int seat);
// AddPlayer and RemovePlayer live with the host's server; the table shows them through Table.
// Seats a name on the first free seat of 1..3, or takes a returning player back into its
// kept seat; on the host the other players are told.
void AddPlayer(const QString& name);
// Keeps the seat of a departed player (during a round it plays, or a partnership game) or
// frees it; on the host the other players are told.
void RemovePlayer(const QString& name);
// The host's rule for a joining player's name.
bool GoodName(const QString& name);
void ClearPlayers();
// The two names of "TeamA" or "TeamB" joined by a tab in partnership games; else empty.
QString GetTeamNames(const QString& team);
// Seat of a name in PlayerList, -1 when it holds none.
int SeatOf(const QString& name);

// The host's relays of one player's action to the others (defined with the host's server).
void SendChat(const QString& name, const QString& text);
void SendNoFoot(const QString& name);
// data: owner|slot|cards as applied; partnership games rewrite the owner per receiver.
void SendBook(const QString& name, const QString& data);
// Charges the initial-meld penalty to the partnership of the seat on turn and announces it.
void SendPenalty();
void SendDiscard(const QString& name, const QString& card);
void SendNoBook(const QString& name, const QString& data);
void SendPartner(const QString& command, const QString& name, const QString& partner, const QString& rest);

// Cards and stock.
int32_t RankIndex(int32_t value);
bool IsWild(int32_t value);
bool IsCard(int32_t value);
int32_t CardPoints(int32_t value);
// The same under a given rules grid (the Threes cell decides the threes).
int32_t CardPoints(const RuleCells& rules, int32_t value);
// ShuffleDeck and CheckDeck tell the players, so they live with the host's server.
void ShuffleDeck();
int32_t DealCard();
bool CheckDeck();
// RndDeck in a new order, from the shuffle's own generator.
void ShuffleStock();
// Tests make shuffles repeatable; the game seeds from the system's entropy.
void SeedShuffle(uint64_t seed);

// Back to the state before a game (what stopping a game resets in the module).
void ResetGameState();

} // namespace znkGlobals
