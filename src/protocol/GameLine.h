#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <optional>

// The catalogue of game lines: how each command between the host and a player is written and
// how its data is read. Everything that puts a game line together or takes one apart goes
// through here, so the layouts live in one place.
//
// A line is a 6-byte head ("|Turn|") and its data, fields separated by "|". Builders return the
// whole line; several lines for one Send are joined with Lines(). Readers take the data (the part
// after the head) and give nothing when the field count is not what the command needs.
class GameLine
{
public:
    using Cards = QVector<int32_t>;

    struct Head
    {
        // Host to player.
        static inline const QString Turn = QStringLiteral("|Turn|");
        static inline const QString NoMo = QStringLiteral("|NoMo|");
        static inline const QString Chat = QStringLiteral("|Chat|");
        static inline const QString Pref = QStringLiteral("|Pref|");
        static inline const QString RBWP = QStringLiteral("|RBWP|");
        static inline const QString Scor = QStringLiteral("|Scor|");
        static inline const QString Wnrs = QStringLiteral("|Wnrs|");
        static inline const QString Host = QStringLiteral("|Host|");
        static inline const QString Game = QStringLiteral("|Game|");
        static inline const QString Deal = QStringLiteral("|Deal|");
        static inline const QString NoFo = QStringLiteral("|NoFo|");
        static inline const QString SoFo = QStringLiteral("|SoFo|");
        static inline const QString Foot = QStringLiteral("|Foot|");
        static inline const QString OhFo = QStringLiteral("|OhFo|");
        static inline const QString Book = QStringLiteral("|Book|");
        static inline const QString NoBo = QStringLiteral("|NoBo|");
        static inline const QString Undo = QStringLiteral("|Undo|");
        static inline const QString DisC = QStringLiteral("|DisC|");
        static inline const QString AddP = QStringLiteral("|AddP|");
        static inline const QString RemP = QStringLiteral("|RemP|");
        // Player to host (besides Chat, Book, Deal, NoBo, DisC).
        static inline const QString Usr2 = QStringLiteral("|Usr2|");
        static inline const QString Usr3 = QStringLiteral("|Usr3|");
        static inline const QString Prxy = QStringLiteral("|Prxy|");
        static inline const QString Draw = QStringLiteral("|Draw|");
    };

    // Which command a head names, its letters in any case; Unknown for any other head.
    enum class Kind
    {
        Unknown,
        Turn, NoMo, Chat, Pref, RBWP, Scor, Wnrs, Host, Game, Deal, NoFo, SoFo, Foot, OhFo,
        Book, NoBo, Undo, DisC, AddP, RemP, Usr2, Usr3, Prxy, Draw,
    };
    static Kind ReadKind(const QString& head);

    // Several lines for one Send (one write, each line scrambled on its own).
    static QString Lines(const QStringList& lines);
    // Card values in decimal, separated by "|".
    static QString CardList(const Cards& cards);

    // ---- Host to player ----
    static QString Turn(const QString& name);
    static QString NoMo();
    static QString Chat(const QString& text);
    // choices: the Decks, Rounds, Books, Threes and Discards choices as the rules list shows them.
    static QString Pref(const std::array<QString, 5>& choices, int32_t round, int32_t ptp);
    static QString RBWP(int32_t black, int32_t red, int32_t wild, bool partners);
    static QString Scor(const QString& name, const QString& scoreText);
    static QString ScoreText(int32_t total);            // "Score[" total "]"
    static QString WaitingToJoin();                     // "[Waiting to Join]"
    static QString Wnrs(const QString& name);
    static QString Host(const QString& name, const QString& status);
    static QString GameDeal(const Cards& hand);
    static QString GameStart();
    static QString GameStop();
    static QString GameOn(const QString& nameOnTurn);
    static QString Deal(const Cards& cards);
    static QString DealFoot(const Cards& foot);
    static QString NoFo(const QString& name);
    static QString SoFo(const QString& name);
    static QString Foot(const Cards& foot);
    static QString OhFo(const QString& name, const Cards& foot);
    static QString Book(const QString& owner, int32_t slot, const Cards& cards);
    static QString NoBo(const QString& owner, int32_t slot);
    static QString Undo(const QString& owner, int32_t slot, int32_t mark);
    // Host to player: the pile's state and size. States below.
    static QString DisC(const QString& pileState, int32_t count);
    static QString PileTop(int32_t card);               // a discard: the new top
    static QString PileTaken(int32_t newTop);           // the pile was taken; newTop is left
    static QString PileTakenEmpty();                    // the pile was taken and is empty
    static QString PileOut();                           // the actor went out
    static QString PileToStock();                       // the pile went back into the stock
    static QString AddP(const QString& name);
    static QString RemP(const QString& name);
    static QString Hold();                              // "[Hold]" (partnership replay)
    static QString Hold(int32_t seat);                  // "[Hold" seat "]"

    // ---- Player to host ----
    static QString Usr2(const QString& name);
    // The name in plain ASCII, as the hello carries it: that line leaves before the host's
    // protocol letter is known. Letters with no ASCII form are left out.
    static QString AsciiName(const QString& name);
    // Whether a host takes this name from a copy of the program: the hello's ASCII form and the
    // identification's name as typed both pass the host's name rule (znkGlobals::GoodName), so
    // ß counts as two letters. (A host on a public address also refuses "autoplayer".)
    static bool Joinable(const QString& name);
    // Fields 4 and 5 are reserved and sent empty; the password field only when there is one.
    static QString Usr3(const QString& name, const QString& stamp, const QString& version,
                        const std::optional<QString>& password = std::nullopt);
    static QString Prxy(const QString& stamp, const QString& letter);
    static QString Draw();
    // Taking the pile: the hand's cards laid with the top card on the owner's book slot.
    static QString PickUp(const QString& owner, int32_t slot, const Cards& fromHand, int32_t top);
    static QString Discard(int32_t card);
    static QString DiscardOut(int32_t card);            // discarding the last card, going out
    static QString GoOut();                             // going out without a discard

    // ---- Chat texts of the host ----
    // The most characters of a player's words: the chat entry takes no more, and the host cuts a
    // player's longer words to it before sending them on.
    static constexpr int ChatMax = 200;
    static QString Words(const QString& name, const QString& text);   // "[" name "] " text
    static QString Connected();                         // "*Connected"
    static QString Welcome(const QString& version);
    static QString JoinNextGame();
    static QString JoinNextRound();
    // round 1..4; ptp the round's initial-meld minimum.
    static QString Starting(int32_t round, int32_t ptp);
    // Choices (0-based) of the black and red book rules; the text counts from 1.
    static QString BooksToGoOut(int32_t blackChoice, int32_t redChoice);
    static QString ShufflingDecks(int32_t decks);
    static QString ShufflingDiscards(int32_t cards);
    static QString Penalty(const QString& team, int32_t points);
    static QString Wins(const QString& names, int32_t points);
    static QString Tie(const QString& names, int32_t points);
    static QString RoundClosed();

    // ---- Clear refusals (SendKill) ----
    static QString ErrBanned();
    static QString ErrGameFull();
    static QString ErrVersion(int major, int minor);
    static QString ErrPrivate();
    static QString ErrInvalidName();
    static QString ErrExists();
    static QString ErrBooksToGoOut(int32_t blackChoice, int32_t redChoice);

    // ---- Readers ----
    struct PrefData
    {
        std::array<int32_t, 5> choices{};
        int32_t round = 0;
        int32_t ptp = 0;
    };
    static std::optional<PrefData> ReadPref(const QString& data);      // exactly 7 fields

    struct RbwpData
    {
        int32_t black = 0;
        int32_t red = 0;
        int32_t wild = 0;
        bool partners = false;
    };
    static std::optional<RbwpData> ReadRBWP(const QString& data);      // 4 or more, wild 0..2

    struct NameText
    {
        QString name;
        QString text;
    };
    static std::optional<NameText> ReadScor(const QString& data);     // exactly 2 fields
    static std::optional<NameText> ReadHost(const QString& data);     // exactly 2 fields
    // A name, then that player's untaken foot: needs a "|".
    static std::optional<NameText> ReadOhFo(const QString& data);

    struct UndoData
    {
        QString owner;
        int32_t slot = 0;
        int32_t mark = 0;
    };
    static std::optional<UndoData> ReadUndo(const QString& data);      // exactly 3 fields

    // A meld: owner, slot, cards. The owner and slot are read whatever the shape, since the host
    // judges the owner first; valid when at least one card field follows. Seat and slot range
    // are the book table's to check.
    struct BookData
    {
        QString owner;
        int32_t slot = 0;
        Cards cards;
        bool valid = false;
    };
    static BookData ReadBook(const QString& data);

    // A take-back: owner and slot, valid with exactly those 2 fields.
    struct NoBookData
    {
        QString owner;
        int32_t slot = 0;
        bool valid = false;
    };
    static NoBookData ReadNoBo(const QString& data);

    // The host's "|DisC|": exactly 2 fields.
    struct PileData
    {
        int32_t card = 0;       // the number field 1 begins with
        bool taken = false;     // field 1 holds "Play"
        bool out = false;       // field 1 holds "Out"
        int32_t count = 0;
    };
    static std::optional<PileData> ReadPile(const QString& data);

    // A player's "|DisC|": a card, a card and "Out", or "Out".
    struct DiscardData
    {
        int32_t card = 0;
        bool out = false;
    };
    static DiscardData ReadDiscard(const QString& data);

    // "|Game|" is told apart by its first field: "Stop", "On", anything else a deal.
    enum class GameKind { Stop, On, Deal };
    static GameKind ReadGameKind(const QString& data);
    static QString GameOnName(const QString& data);     // field 2 of "On|" name
    // "|Deal|" holding "Foot" hands over the foot; every field reads as a card ("Foot" as 0).
    static bool IsFootDeal(const QString& data);
    static Cards ReadCards(const QString& data);

    struct Identity
    {
        QString name;
        QString stamp;
        int32_t version = 0;
        std::optional<QString> password;   // field 6, when present
    };
    static std::optional<Identity> ReadUsr3(const QString& data);      // 4 or more fields

    struct ProxyData
    {
        QString stamp;
        QString letter;
    };
    static ProxyData ReadPrxy(const QString& data);

    // A player's "|Deal|": "Discards|" then owner, slot, at least two cards and the top card.
    // Nothing for data that does not begin with "Discards|" (the host ignores such a line).
    struct PickUpData
    {
        QString rest;           // everything after "Discards|": what the book table and relay take
        QString owner;
        int32_t slot = 0;
        QString top;            // the last field, compared with the pile's top in decimal
        int32_t fields = 0;     // fields of rest; a pick-up needs more than 4
        bool Complete() const { return fields > 4; }
    };
    static std::optional<PickUpData> ReadPickUp(const QString& data);
};
