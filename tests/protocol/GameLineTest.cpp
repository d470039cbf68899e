/*
 * Pins the exact wire text of GameLine's builders and shows that GameLine's readers, LineFields
 * and RelayLine parse such texts back. Builders return whole lines that start with a head such as
 * G::Head::Book, while readers take only the data after the head, so round-trip tests strip it
 * with mid(Head::X.size()) first. Some readers return an optional that is empty when the field
 * count is wrong, others a struct with a valid flag that still carries what could be read.
 * RelayLine wraps a game line behind a name and a direction, and its reader returns the game line
 * unchanged.
 */
#include <gtest/gtest.h>

#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/RelayLine.h"

using G = GameLine;

TEST(GameLine, EveryLineHasItsWireForm)
{
    // Rows of builder output against expected text. Worked details: RBWP writes its bool as 1 or
    // 0; a chat text keeps its own '|' unescaped; Usr3 without a password ends in "||", while any
    // password, even a null QString, adds a third bar; ErrVersion(2, 7) prints the digits side by
    // side as "v27"; Lines joins with '\r' and adds none after the last line; Book keeps repeated
    // cards in the order given.
    const struct
    {
        QString built;
        const char* wire;
    } cases[] = {
        // Host to player.
        {G::Turn(QStringLiteral("Ann")), "|Turn|Ann"},
        {G::NoMo(), "|NoMo|*Round Closed - No more cards in Deck"},
        {G::Chat(QStringLiteral("[Ann] hi | there")), "|Chat|[Ann] hi | there"},
        {G::Pref({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"),
                  QStringLiteral("3")}, 2, 90),
         "|Pref|1|0|2|0|3|2|90"},
        {G::RBWP(1, 0, 2, true), "|RBWP|1|0|2|1"},
        {G::RBWP(0, 1, 0, false), "|RBWP|0|1|0|0"},
        {G::Scor(QStringLiteral("Ann"), G::ScoreText(-35)), "|Scor|Ann|Score[-35]"},
        {G::Scor(QStringLiteral("Ann"), QString()), "|Scor|Ann|"},
        {G::Scor(QStringLiteral("Ann"), G::WaitingToJoin()), "|Scor|Ann|[Waiting to Join]"},
        {G::Wnrs(QStringLiteral("Ann")), "|Wnrs|Ann"},
        {G::Host(QStringLiteral("Ann"), QStringLiteral("(11)")), "|Host|Ann|(11)"},
        {G::Host(QStringLiteral("Ann"), QString()), "|Host|Ann|"},
        {G::GameDeal({5, 17, 53}), "|Game|5|17|53"},
        {G::GameStart(), "|Game|Start"},
        {G::GameStop(), "|Game|Stop"},
        {G::GameOn(QStringLiteral("Bo")), "|Game|On|Bo"},
        {G::Deal({12, 40}), "|Deal|12|40"},
        {G::DealFoot({1, 2, 3}), "|Deal|Foot|1|2|3"},
        {G::NoFo(QStringLiteral("Bo")), "|NoFo|Bo"},
        {G::SoFo(QStringLiteral("Bo")), "|SoFo|Bo"},
        {G::Foot({9, 54}), "|Foot|9|54"},
        {G::OhFo(QStringLiteral("Bo"), {9, 54}), "|OhFo|Bo|9|54"},
        {G::Book(QStringLiteral("Bo"), 11, {21, 22, 53}), "|Book|Bo|11|21|22|53"},
        {G::Book(QStringLiteral("AutoPlayer1"), 10, {41}), "|Book|AutoPlayer1|10|41"},
        {G::Book(QStringLiteral("AutoPlayer1"), 0, {54, 53, 52, 51, 50, 49, 54}), "|Book|AutoPlayer1|0|54|53|52|51|50|49|54"},
        {G::NoBo(QStringLiteral("Bo"), 0), "|NoBo|Bo|0"},
        {G::Undo(QStringLiteral("Bo"), 3, 4), "|Undo|Bo|3|4"},
        {G::DisC(G::PileTop(33), 7), "|DisC|33|7"},
        {G::DisC(G::PileTaken(33), 2), "|DisC|33Play|2"},
        {G::DisC(G::PileTakenEmpty(), 0), "|DisC|Play|0"},
        {G::DisC(G::PileOut(), 5), "|DisC|Out|5"},
        {G::DisC(G::PileToStock(), 0), "|DisC|0|0"},
        {G::AddP(G::Hold()), "|AddP|[Hold]"},
        {G::RemP(G::Hold(3)), "|RemP|[Hold3]"},
        // Player to host.
        {G::Usr2(QStringLiteral("Cy")), "|Usr2|Cy"},
        {G::Usr3(QStringLiteral("Cy"), QStringLiteral("0704213005"), QStringLiteral("27")),
         "|Usr3|Cy|0704213005|27||"},
        {G::Usr3(QStringLiteral("Cy"), QStringLiteral("0"), QStringLiteral("27"), QStringLiteral("pw")),
         "|Usr3|Cy|0|27|||pw"},
        {G::Usr3(QStringLiteral("Cy"), QStringLiteral("0"), QStringLiteral("27"), QString()),
         "|Usr3|Cy|0|27|||"},
        {G::Prxy(QStringLiteral("0704213005"), QStringLiteral("B")), "|Prxy|0704213005|B"},
        {G::Draw(), "|Draw|"},
        {G::PickUp(QStringLiteral("Cy"), 4, {13, 14}, 15), "|Deal|Discards|Cy|4|13|14|15"},
        {G::Discard(44), "|DisC|44"},
        {G::DiscardOut(44), "|DisC|44Out"},
        {G::GoOut(), "|DisC|Out"},
        // Chat texts.
        {G::Words(QStringLiteral("Ann"), QStringLiteral("gg")), "[Ann] gg"},
        {G::Connected(), "*Connected"},
        {G::Welcome(QStringLiteral("27")), "Welcome to Quillory v27"},
        {G::JoinNextGame(), "*You will join in the next Game"},
        {G::JoinNextRound(), "*You will join in the next Round"},
        {G::Starting(1, 50), "*Starting New Game : Round 1 of 4 : 50 Points to Play"},
        {G::Starting(3, 120), "*Starting Round 3 of 4 : 120 Points to Play"},
        {G::BooksToGoOut(1, 0), "*2 Black and 1 Red to go Out"},
        {G::ShufflingDecks(5), "*Shuffling 5 Decks..."},
        {G::ShufflingDiscards(23), "*Shuffling 23 Discards..."},
        {G::Penalty(QStringLiteral("TeamA"), 100), "*TeamA receives Initial Meld penalty of 100 Points"},
        {G::Wins(QStringLiteral("Ann"), 5120), "*Ann wins the game with 5120 points!"},
        {G::Tie(QStringLiteral("Ann & Bo"), 5120), "*Ann & Bo tie the game with 5120 points!"},
        // Refusals.
        {G::ErrBanned(), "Err:*Banned by Host"},
        {G::ErrGameFull(), "Err:*Game Full"},
        {G::ErrVersion(2, 7), "Err:*This Host requires ZNK v27"},
        {G::ErrPrivate(), "Err:*Private Game"},
        {G::ErrInvalidName(), "Err:*Invalid player name"},
        {G::ErrExists(), "Err:*Player already exists on this Host"},
        {G::ErrBooksToGoOut(1, 1), "Err:*2 Black and 2 Red to go Out"},
        {G::Lines({G::Deal({1, 2}), G::Host(QStringLiteral("Bo"), QStringLiteral("(9)"))}),
         "|Deal|1|2\r|Host|Bo|(9)"},
    };
    // Wire strings are compared as UTF-8, so any non-ASCII text would have to match byte for byte
    // after decoding.
    for (const auto& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.wire));
}

// The sample has seven '|'-separated fields. Number reads only a leading, optionally negative, run
// of digits: "23Play" gives 23, while "Out", the empty field and "x9" give 0. Fields are numbered
// from 1.
TEST(LineFields, FieldsAndTheNumbersTheyBeginWith)
{
    const LineFields f(QStringLiteral("23Play|Out||7|-4|x9|99999999999"));
    EXPECT_EQ(f.Count(), 7);
    const int32_t numbers[] = {23, 0, 0, 7, -4, 0};
    // Only fields 1 to 6 are checked, so the eleven-digit seventh field is counted but its number
    // is not pinned.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(f.Number(k), numbers[k - 1]) << k;
    EXPECT_EQ(f.Text(3), QString());
    // Indices outside 1..Count(), here 0 and 8, give an empty text and a zero number instead of
    // failing.
    EXPECT_EQ(f.Text(0), QString());
    EXPECT_EQ(f.Text(8), QString());
    EXPECT_EQ(f.Number(8), 0);
    // From(4) returns the fourth field and everything after it, inner bars included; an index past
    // the end gives an empty string.
    EXPECT_EQ(f.From(4), QStringLiteral("7|-4|x9|99999999999"));
    EXPECT_EQ(f.From(9), QString());
    // An empty string and a string with no bar each count as one field, so Count is at least 1 in
    // both cases.
    EXPECT_EQ(LineFields(QString()).Count(), 1);
    EXPECT_EQ(LineFields(QStringLiteral("Ann")).Count(), 1);
}

// Each row tells which readers accept the data. Traced: ReadPref accepts exactly seven fields (six
// and eight fail); ReadRBWP accepts four or more, but fails when the third number is 3 or -1;
// ReadScor, ReadHost and ReadPile accept only the two-field row, even with text in it; ReadUndo
// accepts the three-field rows, including a non-number second field "(3)".
TEST(GameLine, ReadersDemandTheFieldCountsTheyNeed)
{
    const struct
    {
        const char* data;
        bool pref, rbwp, scor, undo, pile;
    } cases[] = {
        {"1|0|2|0|3|2|90", true, true, false, false, false},
        {"1|0|2|0|3|2", false, true, false, false, false},
        {"1|0|2|0|3|2|90|1", false, true, false, false, false},
        {"1|0|2|1", false, true, false, false, false},
        {"1|0|2|1|extra", false, true, false, false, false},
        {"1|0|3|1", false, false, false, false, false},
        {"1|0|-1|1", false, false, false, false, false},
        {"1|0|2", false, false, false, true, false},
        {"Ann|Score[5]", false, false, true, false, true},
        {"Ann", false, false, false, false, false},
        {"Ann|(3)|x", false, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const QString d = QString::fromLatin1(c.data);
        EXPECT_EQ(G::ReadPref(d).has_value(), c.pref);
        EXPECT_EQ(G::ReadRBWP(d).has_value(), c.rbwp);
        EXPECT_EQ(G::ReadScor(d).has_value(), c.scor);
        // ReadHost is checked against the scor column, since the rows expect it to accept the same
        // field counts as ReadScor.
        EXPECT_EQ(G::ReadHost(d).has_value(), c.scor);
        EXPECT_EQ(G::ReadUndo(d).has_value(), c.undo);
        EXPECT_EQ(G::ReadPile(d).has_value(), c.pile);
    }
    // The first five fields become the choices, the sixth the round and the seventh ptp.
    const auto pref = G::ReadPref(QStringLiteral("1|0|2|0|3|2|90"));
    EXPECT_EQ(pref->choices, (std::array<int32_t, 5>{1, 0, 2, 0, 3}));
    EXPECT_EQ(pref->round, 2);
    EXPECT_EQ(pref->ptp, 90);
    // partners comes from the fourth field: 0 reads false and 1 reads true.
    EXPECT_FALSE(G::ReadRBWP(QStringLiteral("1|0|2|0"))->partners);
    EXPECT_TRUE(G::ReadRBWP(QStringLiteral("1|0|2|1"))->partners);
}

// The first pile field is a bare number (the top card), a number followed by "Play" (taken),
// "Play" alone (taken, card 0) or "Out" (out, card 0). The second field is the count. These shapes
// match what PileTop, PileTaken, PileTakenEmpty, PileOut and PileToStock write.
TEST(GameLine, ThePileLineTellsTopTakenOutAndCount)
{
    const struct
    {
        const char* data;
        int card;
        bool taken, out;
        int count;
    } cases[] = {
        {"33|7", 33, false, false, 7},
        {"23Play|5", 23, true, false, 5},
        {"Play|0", 0, true, false, 0},
        {"Out|4", 0, false, true, 4},
        {"0|0", 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto p = G::ReadPile(QString::fromLatin1(c.data));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->card, c.card);
        EXPECT_EQ(p->taken, c.taken);
        EXPECT_EQ(p->out, c.out);
        EXPECT_EQ(p->count, c.count);
    }
    // ReadDiscard returns a plain struct with no validity check. An "Out" suffix sets out; "Out"
    // alone gives card 0 with out set, and "0" gives card 0 without it.
    const struct
    {
        const char* data;
        int card;
        bool out;
    } discards[] = {{"44", 44, false}, {"44Out", 44, true}, {"Out", 0, true}, {"0", 0, false}};
    for (const auto& c : discards) {
        const G::DiscardData d = G::ReadDiscard(QString::fromLatin1(c.data));
        EXPECT_EQ(d.card, c.card) << c.data;
        EXPECT_EQ(d.out, c.out) << c.data;
    }
}

// Only the first field decides, compared as a whole word and without regard to case: "stop" is
// Stop, but "Stopwatch" and "Online" fall through to Deal, as does "Start" or a card number. A
// name after On never changes the kind, even one that contains a keyword.
TEST(GameLine, GameLinesAreToldApartByTheirFirstField)
{
    const struct
    {
        const char* data;
        G::GameKind kind;
    } cases[] = {
        {"5|17|53", G::GameKind::Deal},
        {"Start", G::GameKind::Deal},
        {"Stop", G::GameKind::Stop},
        {"On|Bo", G::GameKind::On},
        {"stop", G::GameKind::Stop},
        {"On|Stopwatch", G::GameKind::On},   // a name on turn is never a keyword
        {"On|Christopher", G::GameKind::On},
        {"Stopwatch", G::GameKind::Deal},
        {"Online|5", G::GameKind::Deal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G::ReadGameKind(QString::fromLatin1(c.data)), c.kind) << c.data;
    // The name is the second field, so "On" alone yields an empty name.
    EXPECT_EQ(G::GameOnName(QStringLiteral("On|Bo")), QStringLiteral("Bo"));
    EXPECT_EQ(G::GameOnName(QStringLiteral("On")), QString());
    EXPECT_TRUE(G::IsFootDeal(QStringLiteral("Foot|1|2")));
    EXPECT_FALSE(G::IsFootDeal(QStringLiteral("1|2")));
    // ReadCards turns every field into a number, the keyword included, so "Foot" contributes a
    // leading 0 and "Start" alone reads as {0}.
    EXPECT_EQ(G::ReadCards(QStringLiteral("Foot|1|54")), (G::Cards{0, 1, 54}));
    EXPECT_EQ(G::ReadCards(QStringLiteral("Start")), (G::Cards{0}));
}

// ReadUsr3 needs at least four fields, so three are refused. Version is read as a number from
// "27". The password is present only when a sixth field exists: five fields give no password,
// while "|||" at the end gives a present but empty one. This matches Usr3 writing "||" without a
// password and "|||" with one.
TEST(GameLine, IdentificationAndBridgeLines)
{
    EXPECT_FALSE(G::ReadUsr3(QStringLiteral("Cy|0704213005|27")));
    const auto four = G::ReadUsr3(QStringLiteral("Cy|0704213005|27|"));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->name, QStringLiteral("Cy"));
    EXPECT_EQ(four->stamp, QStringLiteral("0704213005"));
    EXPECT_EQ(four->version, 27);
    EXPECT_FALSE(four->password);
    EXPECT_FALSE(G::ReadUsr3(QStringLiteral("Cy|0|0||"))->password);
    EXPECT_EQ(G::ReadUsr3(QStringLiteral("Cy|0|0|||pw"))->password, QStringLiteral("pw"));
    EXPECT_EQ(G::ReadUsr3(QStringLiteral("Cy|0|0|||"))->password, QString());

    // ReadPrxy returns a plain struct: the first field is the stamp and the second the letter,
    // both kept as text.
    const G::ProxyData p = G::ReadPrxy(QStringLiteral("0704213005|A"));
    EXPECT_EQ(p.stamp, QStringLiteral("0704213005"));
    EXPECT_EQ(p.letter, QStringLiteral("A"));
}

// AsciiName maps each character to plain letters and may change the length: ë becomes e, Æ becomes
// AE, ß becomes ss, and ÷ is dropped.
TEST(GameLine, TheHellosNameIsPlainAscii)
{
    EXPECT_EQ(G::AsciiName(QStringLiteral("Zo\u00EB")), QStringLiteral("Zoe"));
    EXPECT_EQ(G::AsciiName(QStringLiteral("\u00C6sa\u00DF")), QStringLiteral("AEsass"));
    EXPECT_EQ(G::AsciiName(QStringLiteral("Bo\u00F7b")), QStringLiteral("Bob"));
    EXPECT_EQ(G::AsciiName(QStringLiteral("Zed")), QStringLiteral("Zed"));
}

// A name joins when the host's name rule takes both what the hello carries and what the
// identification carries: the letters without one plain ASCII letter count as two.
TEST(GameLine, ANameJoinsWhenItsAsciiFormAndItselfPassTheHostsRule)
{
    // Worked lengths: 23 letters join and 24 do not, and the empty name is refused. Because ß
    // becomes "ss" and Æ becomes "AE", a 23-letter name can grow to 24 in the hello and be
    // refused. A name whose hello form is empty (÷÷) is refused. Spaces, '!' and '_' fail as
    // typed.
    const struct
    {
        const char* name;   // UTF-8
        bool joins;
    } cases[] = {
        {"Zed", true},
        {"Abcdefghijklmnopqrstuvw", true},          // 23 letters
        {"Abcdefghijklmnopqrstuvwx", false},        // 24
        {"", false},
        {"Gro\xC3\x9Fmeisterschaftsspiel", false},  // 23 letters, 24 in the hello
        {"Gro\xC3\x9Fmeisterschaftspiel", true},    // 22 letters, 23 in the hello
        {"Abcdefghijklmnopqrstuv\xC3\x86", false},  // Æ as the 23rd letter: "AE"
        {"Abcdefghijklmnopqrstu\xC3\xBE", true},    // þ as the 22nd: "th", 23 in all
        {"\xC3\x86sa", true},
        {"\xC3\xB7\xC3\xB7", false},                // ÷÷: the hello carries nothing
        {"\xC3\x97" "1", true},                     // ×1: the hello carries "x1"
        {"\xC3\x89mile", true},                     // Émile: "Emile"
        {"\xC3\xBF" "1", true},                     // ÿ1: "y1"
        {"Zo\xC3\xAB", true},
        // Accented words apart pass the rule as typed, but not as plain letters.
        {"\xC3\x89lodie \xC3\x81lvarez", false},
        {"J\xC3\xA9!x", false},
        // The hello's form passes, the name as typed does not.
        {"Abcdefghijklmnopqrstuvw\xC3\xB7", false},
        {"Zo\xC5\x82", false},
        {"Ann_B", false},
        // Refused by a host on a public address only, by the player's address.
        {"AutoPlayer1", true},
    };
    // Names are decoded from UTF-8 so that the escaped byte pairs become single characters before
    // Joinable sees them.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(G::Joinable(name), c.joins) << c.name;
    }
}

// ReadPickUp needs "Discards" as its first field, in any case, so "Discard" and data without the
// keyword are refused. Complete holds once owner, slot and three card fields follow the keyword
// (six fields in all, or more). top is the last field, and rest is everything after the 9
// characters of "Discards|".
TEST(GameLine, APickUpNeedsItsKeywordAndFiveFields)
{
    EXPECT_FALSE(G::ReadPickUp(QStringLiteral("12|13")));
    EXPECT_FALSE(G::ReadPickUp(QStringLiteral("Discard|Cy|4|13|14|15")));
    const struct
    {
        const char* data;
        bool complete;
        const char* top;
    } cases[] = {
        {"Discards|Cy|4|13|15", false, "15"},
        {"Discards|Cy|4|13|14|15", true, "15"},
        {"discards|Cy|4|13|14|15|16", true, "16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto p = G::ReadPickUp(QString::fromLatin1(c.data));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Complete(), c.complete);
        EXPECT_EQ(p->owner, QStringLiteral("Cy"));
        EXPECT_EQ(p->slot, 4);
        EXPECT_EQ(p->top, QString::fromLatin1(c.top));
        EXPECT_EQ(p->rest, QString::fromLatin1(c.data).mid(9));
    }
    // ReadBook's cards are every field after owner and slot.
    const G::BookData b = G::ReadBook(QStringLiteral("Cy|4|13|14"));
    EXPECT_EQ(b.owner, QStringLiteral("Cy"));
    EXPECT_EQ(b.slot, 4);
    EXPECT_EQ(b.cards, (G::Cards{13, 14}));
    // ReadOhFo needs something after the owner; its text is all the following fields, bars
    // included.
    EXPECT_FALSE(G::ReadOhFo(QStringLiteral("Cy")));
    EXPECT_EQ(G::ReadOhFo(QStringLiteral("Cy|1|2"))->text, QStringLiteral("1|2"));
}

// ReadKind wants a whole head with both bars and matches it without regard to case. A missing bar,
// an extra letter ("|Books|"), no bars at all, or an empty string gives Unknown.
TEST(GameLine, AHeadNamesItsCommandInAnyCase)
{
    using K = G::Kind;
    const struct
    {
        QString head;
        K kind;
    } cases[] = {
        {G::Head::Turn, K::Turn}, {G::Head::NoMo, K::NoMo}, {G::Head::Chat, K::Chat},
        {G::Head::Pref, K::Pref}, {G::Head::RBWP, K::RBWP}, {G::Head::Scor, K::Scor},
        {G::Head::Wnrs, K::Wnrs}, {G::Head::Host, K::Host}, {G::Head::Game, K::Game},
        {G::Head::Deal, K::Deal}, {G::Head::NoFo, K::NoFo}, {G::Head::SoFo, K::SoFo},
        {G::Head::Foot, K::Foot}, {G::Head::OhFo, K::OhFo}, {G::Head::Book, K::Book},
        {G::Head::NoBo, K::NoBo}, {G::Head::Undo, K::Undo}, {G::Head::DisC, K::DisC},
        {G::Head::AddP, K::AddP}, {G::Head::RemP, K::RemP}, {G::Head::Usr2, K::Usr2},
        {G::Head::Usr3, K::Usr3}, {G::Head::Prxy, K::Prxy}, {G::Head::Draw, K::Draw},
        {QStringLiteral("|book|"), K::Book},
        {QStringLiteral("|NOBO|"), K::NoBo},
        {QStringLiteral("|rbwp|"), K::RBWP},
        {QStringLiteral("|Xyzw|"), K::Unknown},
        {QStringLiteral("Book"), K::Unknown},
        {QStringLiteral("|Book"), K::Unknown},
        {QStringLiteral("|Books|"), K::Unknown},
        {QString(), K::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G::ReadKind(c.head), c.kind) << c.head.toStdString();
}

// Worked rules: valid needs an owner, a slot and at least one card field, so "Cy|4" is refused but
// still fills owner and slot. The slot is a leading number ("07" is 7, "x" is 0), with no range
// check here. A card field that is empty or not a number reads as 0 but still counts, so a
// trailing bar adds a 0 card. An empty owner stays valid, and the owner's case is kept.
TEST(GameLine, AMeldReadsOwnerSlotAndCardsAndNeedsACard)
{
    // Owner and slot are read whatever the shape: the host judges the owner before the rest.
    const struct
    {
        const char* data;
        bool valid;
        const char* owner;
        int slot;
        G::Cards cards;
    } cases[] = {
        {"Cy|4|13|14", true, "Cy", 4, {13, 14}},
        {"Cy|4|13", true, "Cy", 4, {13}},
        {"Cy|0|54|53|49", true, "Cy", 0, {54, 53, 49}},
        {"Cy|11|45|46|47|48|45|46|47", true, "Cy", 11, {45, 46, 47, 48, 45, 46, 47}},
        {"Cy|4", false, "Cy", 4, {}},
        {"Cy", false, "Cy", 0, {}},
        {"", false, "", 0, {}},
        {"|4|13", true, "", 4, {13}},
        {"Cy|07|13", true, "Cy", 7, {13}},
        {"Cy|-1|13", true, "Cy", -1, {13}},     // the slot's range is the book table's to judge
        {"Cy|99|5", true, "Cy", 99, {5}},
        {"Cy|x|13", true, "Cy", 0, {13}},
        {"Cy|4|13|", true, "Cy", 4, {13, 0}},   // an empty field reads as no card
        {"Cy|4|abc|99", true, "Cy", 4, {0, 99}},
        {"cy|4|13", true, "cy", 4, {13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const G::BookData b = G::ReadBook(QString::fromLatin1(c.data));
        EXPECT_EQ(b.valid, c.valid);
        EXPECT_EQ(b.owner, QString::fromLatin1(c.owner));
        EXPECT_EQ(b.slot, c.slot);
        EXPECT_EQ(b.cards, c.cards);
    }
}

// ReadNoBo accepts exactly two fields: an empty slot reads as 0 and is still valid, and a third
// field, even an empty one, makes the data invalid while owner and slot are still filled in.
TEST(GameLine, ATakeBackIsExactlyOwnerAndSlot)
{
    const struct
    {
        const char* data;
        bool valid;
        const char* owner;
        int slot;
    } cases[] = {
        {"Cy|3", true, "Cy", 3},
        {"Cy|0", true, "Cy", 0},
        {"Cy|11", true, "Cy", 11},
        {"Cy|07", true, "Cy", 7},
        {"Cy|", true, "Cy", 0},
        {"Cy|-2", true, "Cy", -2},
        {"Cy|12", true, "Cy", 12},
        {"Cy", false, "Cy", 0},
        {"", false, "", 0},
        {"Cy|3|4", false, "Cy", 3},
        {"Cy|3|", false, "Cy", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const G::NoBookData n = G::ReadNoBo(QString::fromLatin1(c.data));
        EXPECT_EQ(n.valid, c.valid);
        EXPECT_EQ(n.owner, QString::fromLatin1(c.owner));
        EXPECT_EQ(n.slot, c.slot);
    }
}

// Each meld is written with Book, NoBo and Undo, stripped of its head and read back, which must
// return the same owner, slot and cards; an owner with a space survives because only bars separate
// fields.
TEST(GameLine, BookLinesReadBackAsWritten)
{
    const struct
    {
        const char* owner;
        int slot;
        G::Cards cards;
    } melds[] = {
        {"AutoPlayer1", 0, {54, 53, 49}},
        {"AutoPlayer1", 10, {41}},
        {"Bo", 11, {45, 46, 47, 48, 45, 46, 47, 53}},
        {"a b", 5, {21, 22, 23}},
    };
    for (const auto& m : melds) {
        const QString owner = QString::fromLatin1(m.owner);
        SCOPED_TRACE(m.owner);
        const QString book = G::Book(owner, m.slot, m.cards);
        ASSERT_TRUE(book.startsWith(G::Head::Book));
        const G::BookData b = G::ReadBook(book.mid(G::Head::Book.size()));
        EXPECT_TRUE(b.valid);
        EXPECT_EQ(b.owner, owner);
        EXPECT_EQ(b.slot, m.slot);
        EXPECT_EQ(b.cards, m.cards);

        const QString noBo = G::NoBo(owner, m.slot);
        ASSERT_TRUE(noBo.startsWith(G::Head::NoBo));
        const G::NoBookData n = G::ReadNoBo(noBo.mid(G::Head::NoBo.size()));
        EXPECT_TRUE(n.valid);
        EXPECT_EQ(n.owner, owner);
        EXPECT_EQ(n.slot, m.slot);

        // Undo's third argument is the card count, and ReadUndo returns it as mark.
        const QString undo = G::Undo(owner, m.slot, int32_t(m.cards.size()));
        const auto u = G::ReadUndo(undo.mid(G::Head::Undo.size()));
        ASSERT_TRUE(u);
        EXPECT_EQ(u->owner, owner);
        EXPECT_EQ(u->slot, m.slot);
        EXPECT_EQ(u->mark, m.cards.size());
    }
}

// PickUp writes a Deal line. Stripping the Deal head leaves "Discards|..." for ReadPickUp, and
// rest has the same shape as book data, so ReadBook on rest returns the picked cards with the top
// card last.
TEST(GameLine, ThePlayersMoveLinesReadBackAsWritten)
{
    // A player's pick-up, discards and going out, read the way the host reads them.
    const auto pick = G::ReadPickUp(G::PickUp(QStringLiteral("AutoPlayer2"), 4, {17, 18}, 19).mid(G::Head::Deal.size()));
    ASSERT_TRUE(pick);
    EXPECT_TRUE(pick->Complete());
    EXPECT_EQ(pick->owner, QStringLiteral("AutoPlayer2"));
    EXPECT_EQ(pick->slot, 4);
    EXPECT_EQ(pick->top, QStringLiteral("19"));
    EXPECT_EQ(G::ReadBook(pick->rest).cards, (G::Cards{17, 18, 19}));

    // Each discard line is stripped of its DisC head and read back; GoOut reads back as card 0
    // with out set.
    const struct
    {
        QString line;
        int card;
        bool out;
    } discards[] = {
        {G::Discard(5), 5, false},
        {G::Discard(54), 54, false},
        {G::DiscardOut(5), 5, true},
        {G::GoOut(), 0, true},
    };
    for (const auto& d : discards) {
        SCOPED_TRACE(d.line.toStdString());
        ASSERT_TRUE(d.line.startsWith(G::Head::DisC));
        const G::DiscardData read = G::ReadDiscard(d.line.mid(G::Head::DisC.size()));
        EXPECT_EQ(read.card, d.card);
        EXPECT_EQ(read.out, d.out);
    }
}

// The game line's own leading bar serves as the separator after "Client" or "Host", so "|Chat|..."
// becomes "Client|Chat|..." with no doubled bar; error text follows "Err:" directly.
TEST(RelayLine, GameLinesTravelInsideGameOnLines)
{
    const struct
    {
        QString built;
        const char* wire;
    } cases[] = {
        {RelayLine::ClientConnected(QStringLiteral("Dot")), "GameOn|Dot|Client|Connected"},
        {RelayLine::ToClient(QStringLiteral("Dot"), G::Chat(QStringLiteral("*Connected"))),
         "GameOn|Dot|Client|Chat|*Connected"},
        {RelayLine::ClientErr(QStringLiteral("Dot"), QStringLiteral("*Game Full")),
         "GameOn|Dot|Client|Err:*Game Full"},
        {RelayLine::ClientDisconnect(QStringLiteral("Dot")), "GameOn|Dot|Client|Disconnect"},
        {RelayLine::ToHost(QStringLiteral("Hal"), G::Usr2(QStringLiteral("Dot"))),
         "GameOn|Hal|Host|Usr2|Dot"},
        {RelayLine::HostConnect(QStringLiteral("Hal")), "GameOn|Hal|Host|Connect"},
        {RelayLine::HostDisconnect(QStringLiteral("Hal")), "GameOn|Hal|Host|Disconnect"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.wire));
}

TEST(RelayLine, ReadingGivesBackTheGameLine)
{
    // The host's side: everything after the name and "Host" goes to the bridge unchanged.
    const QStringList gameLines{G::Draw(), G::Usr2(QStringLiteral("Dot")), G::Chat(QStringLiteral("a|b")),
                                G::PickUp(QStringLiteral("Dot"), 2, {5, 6}, 7)};
    for (const QString& line : gameLines) {
        const QString relayed = RelayLine::ToHost(QStringLiteral("Dot"), line);
        // The command and the bar after it are skipped, because Read takes only the name onward;
        // GameLine() then rebuilds the original line, including bars inside chat text.
        const RelayLine::Parsed p = RelayLine::Read(relayed.mid(RelayLine::Command.size() + 1));
        ASSERT_TRUE(p.valid);
        EXPECT_EQ(p.GameLine(), line);
    }

    // Cmd gives the command back with both bars, like a head, and rest holds the fields after it.
    const RelayLine::Parsed turn = RelayLine::Read(QStringLiteral("Hal|Client|Turn|Dot"));
    EXPECT_EQ(turn.Cmd(), QStringLiteral("|Turn|"));
    EXPECT_EQ(turn.rest, QStringLiteral("Dot"));
    // A bare command is valid with an empty rest, but a name and direction with no command are
    // not.
    const RelayLine::Parsed bare = RelayLine::Read(QStringLiteral("Hal|Client|Turn"));
    EXPECT_TRUE(bare.valid);
    EXPECT_EQ(bare.rest, QString());
    EXPECT_FALSE(RelayLine::Read(QStringLiteral("Hal|Client")).valid);

    // The two fields after Connect are returned as the address and the letter; IsConnect and
    // IsConnected are separate checks and do not match each other's lines.
    const RelayLine::Parsed connect = RelayLine::Read(QStringLiteral("Dot|Host|Connect|203.0.113.9|B"));
    EXPECT_TRUE(connect.IsConnect());
    EXPECT_FALSE(connect.IsConnected());
    EXPECT_EQ(connect.Address(), QStringLiteral("203.0.113.9"));
    EXPECT_EQ(connect.Letter(), QStringLiteral("B"));
    EXPECT_TRUE(RelayLine::Read(QStringLiteral("Hal|Client|Connected|B")).IsConnected());
    EXPECT_TRUE(RelayLine::Read(QStringLiteral("Hal|Client|Disconnect")).IsDisconnect());

    const RelayLine::Parsed err = RelayLine::Read(QStringLiteral("Hal|Client|Err:*Game Full"));
    EXPECT_TRUE(err.IsErr());
    EXPECT_EQ(err.ErrText(), QStringLiteral("*Game Full"));
    // ErrText stops at the next ':', so "a:b" yields only "a".
    EXPECT_EQ(RelayLine::Read(QStringLiteral("Hal|Client|Err:a:b")).ErrText(), QStringLiteral("a"));
}
