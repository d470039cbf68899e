/*
 * Tests what a hosting copy sends a joining player: the replay of the table that follows the
 * welcome, rules and book rules, and the lines the other players see as seats are taken, kept and
 * freed. The Replay fixture sets the host's globals and Game widgets (names, scores, round, hands,
 * feet, books) before a Peer joins. It then compares the joiner's lines with an exact list and
 * checks that nothing follows. Seats joins real peers, discards each replay, and compares only the
 * watchers' later lines. All state must be set before the join.
 */
#include "HostHarness.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// WaitUntil is given 150 to wait for a line beyond `count`. The result is true when none came, so
// an exact expected list also proves that no extra line trails it.
bool StaysQuiet(const Peer& peer, int count)
{
    return !WaitUntil([&] { return peer.lines.size() > count; }, 150);
}

class Replay : public HostTest
{
protected:
    // The lines a joiner receives after its welcome, rules and book rules.
    QStringList ReplayTo(Peer& peer, const QString& name, int expectedCount)
    {
        // A failed open or join returns a sentinel list, so the EXPECT_EQ in each test fails with
        // a readable value instead of comparing against an empty replay.
        if (!peer.Open(port) || !peer.JoinCurrent(name))
            return {QStringLiteral("<no join>")};
        // Three lines come before the replay: the welcome, the rules and the book rules. For
        // example, an expected count of 7 waits for 10 lines.
        const int total = expectedCount + 3;
        // On timeout every line so far is returned, the leading three included, so the failed
        // comparison shows what did arrive.
        if (!peer.WaitLines(total))
            return peer.lines;
        EXPECT_TRUE(StaysQuiet(peer, total));
        return peer.lines.mid(3);
    }
    void Host(const QString& name)
    {
        // Seat 0 is the host's, so the name is set both in PlayerList and on seat 0's name widget.
        PlayerList[0] = name;
        game->PlayerName(0)->setText(name);
    }
    // Each round test later expects the replay to end its table part with |Game|On|onTurn.
    void Round(const QString& onTurn, int turnIdx)
    {
        GameOn = true;
        RoundOn = true;
        WhoTurn = onTurn;
        TurnIdx = turnIdx;
    }
    void Book(int seat, int slot, QVector<int32_t> cards, int32_t mark)
    {
        // Books are laid out twelve per seat. For example, seat 2 slot 4 is Books(28).
        BookCanvas* book = game->Books(seat * 12 + slot);
        for (int32_t c : cards)
            book->add(c);
        // The replay echoes this mark in an Undo line after the book. For example, Book(2, 4, {17,
        // 18, 19}, 3) yields |Book|…|4|17|18|19 then |Undo|…|4|3.
        book->CardStart = mark;
    }
};

TEST_F(Replay, WithoutPartnersOrARoundTheJoinerMeetsTheTableClockwise)
{
    // The worked example: Echo takes seat 1; Alpha (120) hosts, Bravo (80) at seat 2.
    Host(QStringLiteral("Alpha"));
    Seat(2, QStringLiteral("Bravo"));
    Scores.insert(QStringLiteral("Alpha"), 120);
    Scores.insert(QStringLiteral("Bravo"), 80);
    Peer echo;
    // The joiner comes first, then the seats clockwise from its own. Each named seat is followed
    // by its score, and Echo has none. Empty seat 3 is announced as [Hold3] and withdrawn after
    // Alpha.
    const QStringList expected = {"|AddP|Echo", "|AddP|Bravo", "|Scor|Bravo|Score[80]", "|AddP|[Hold3]",
                                  "|AddP|Alpha", "|Scor|Alpha|Score[120]", "|RemP|[Hold3]"};
    EXPECT_EQ(ReplayTo(echo, QStringLiteral("Echo"), int(expected.size())), expected);
    // Once the replay is through, the server keeps no placeholder on record for the joiner.
    EXPECT_TRUE(server->Get(QStringLiteral("Echo"))->Holds.isEmpty());
}

TEST_F(Replay, PlaceholdersAreWithdrawnLastAnnouncedFirst)
{
    Peer ann;
    // Only the host's seat is taken, so seats 2 and 3 both get placeholders, and they are removed
    // in the reverse of the order they were added.
    const QStringList expected = {"|AddP|Ann", "|AddP|[Hold2]", "|AddP|[Hold3]", "|AddP|Hosty", "|RemP|[Hold3]",
                                  "|RemP|[Hold2]"};
    EXPECT_EQ(ReplayTo(ann, QStringLiteral("Ann"), int(expected.size())), expected);
}

TEST_F(Replay, PartnershipWithoutARoundSendsTeamLinesThenTheTeamTotals)
{
    Partners = true;
    Host(QStringLiteral("Alpha"));
    Seat(1, QStringLiteral("Bravo"));
    Seat(2, QStringLiteral("Charlie"));
    Scores.insert(QStringLiteral("TeamA"), 300);
    Scores.insert(QStringLiteral("TeamB"), -50);
    Peer delta;
    // With partners, seats 0 and 1 form TeamA and seats 2 and 3 form TeamB. The joiner's partner
    // is announced right after it, and each AddP is followed by its Host team line. Team totals
    // come last: TeamA under seat 0's name and TeamB under the joiner's.
    const QStringList expected = {"|AddP|Delta",   "|Host|Delta|TeamB", "|AddP|Charlie", "|Host|Charlie|TeamB",
                                  "|AddP|Alpha",   "|Host|Alpha|TeamA", "|AddP|Bravo",   "|Host|Bravo|TeamA",
                                  "|Scor|Alpha|Score[300]", "|Scor|Delta|Score[-50]"};
    EXPECT_EQ(ReplayTo(delta, QStringLiteral("Delta"), int(expected.size())), expected);
}

TEST_F(Replay, PartnershipJoinerAtSeatOneWithSeatTwoEmptyHoldsItsSeatTwo)
{
    Partners = true;
    Host(QStringLiteral("Alpha"));
    Seat(3, QStringLiteral("Charlie"));
    Peer bravo;
    // Empty seat 2 gets a bare [Hold], with no seat number, between Alpha and Charlie. No Scor
    // lines are sent because no scores were set.
    const QStringList expected = {"|AddP|Bravo", "|Host|Bravo|TeamA", "|AddP|Alpha",         "|Host|Alpha|TeamA",
                                  "|AddP|[Hold]", "|AddP|Charlie",    "|Host|Charlie|TeamB", "|RemP|[Hold]"};
    EXPECT_EQ(ReplayTo(bravo, QStringLiteral("Bravo"), int(expected.size())), expected);
}

TEST_F(Replay, PartnershipJoinerAtSeatTwoGetsTheFirstTeamUnderSeatZerosNameAndItsOwnUnderItsName)
{
    Partners = true;
    Host(QStringLiteral("Alpha"));
    Seat(1, QStringLiteral("Bravo"));
    Scores.insert(QStringLiteral("TeamA"), 200);
    Scores.insert(QStringLiteral("TeamB"), 150);
    Peer charlie;
    const QStringList expected = {"|AddP|Charlie", "|Host|Charlie|TeamB", "|AddP|[Hold]", "|AddP|Alpha",
                                  "|Host|Alpha|TeamA", "|AddP|Bravo", "|Host|Bravo|TeamA", "|RemP|[Hold]",
                                  "|Scor|Alpha|Score[200]", "|Scor|Charlie|Score[150]"};
    EXPECT_EQ(ReplayTo(charlie, QStringLiteral("Charlie"), int(expected.size())), expected);
}

TEST_F(Replay, PartnershipJoinerAtSeatThreeDuringARoundOwnsItsPartnersBooks)
{
    Partners = true;
    Round(QStringLiteral("Alpha"), 0);
    Host(QStringLiteral("Alpha"));
    Seat(1, QStringLiteral("Bravo"));
    Seat(2, QStringLiteral("Charlie"));
    Kept(3, QStringLiteral("Delta"));
    // The replay opens with |DisC| giving the top discard and the pile size: {30, 31} gives 31|2.
    Discards = {30, 31};
    game->Hand()->Add(40);
    game->Hand()->Add(41);
    // Only seats whose Foot is Enabled get a |SoFo| line; seat 3's is not, so Delta gets none.
    // Enabled seats show "in Hand" counts; 198's foot not enabled shows "in Foot". Bravo's single
    // foot card gives the singular "1 card".
    game->Foot(0)->Enabled = true;
    game->Foot(1)->Cards = {5};
    game->Foot(1)->Enabled = true;
    game->Foot(2)->Cards = {1, 2};
    game->Foot(2)->Enabled = true;
    game->Foot(3)->Cards = {9, 10, 11};
    // Charlie's book at seat 2 is replayed under Delta's name, since partners share their books.
    Book(2, 4, {17, 18, 19}, 3);
    Book(0, 5, {21, 22, 23}, 0);
    Scores.insert(QStringLiteral("TeamA"), 100);
    Peer delta;
    const QStringList expected = {
        "|DisC|31|2",
        "|AddP|Delta", "|Deal|9|10|11",
        "|AddP|Charlie", "|Host|Charlie|TeamB [ 2 cards in Hand ]", "|SoFo|Charlie", "|Book|Delta|4|17|18|19",
        "|Undo|Delta|4|3",
        "|AddP|Alpha", "|Host|Alpha|TeamA [ 2 cards in Hand ]", "|SoFo|Alpha", "|Book|Alpha|5|21|22|23",
        "|Undo|Alpha|5|0",
        "|AddP|Bravo", "|Host|Bravo|TeamA [ 1 card in Hand ]", "|SoFo|Bravo",
        "|Scor|Alpha|Score[100]",
        "|Game|On|Alpha",
    };
    EXPECT_EQ(ReplayTo(delta, QStringLiteral("Delta"), int(expected.size())), expected);
    // Taking its kept seat hides seat 3's strike and names its Foot after Delta.
    EXPECT_TRUE(game->Strike(3)->isHidden());
    EXPECT_EQ(game->Foot(3)->uName, QStringLiteral("Delta"));
}

TEST_F(Replay, ANewPlayerDuringARoundWaitsAndIsAnnouncedLast)
{
    Round(QStringLiteral("Bravo"), 1);
    // With Tag 2 the newcomer is told it joins in the next Game; the next test uses Tag 1 for the
    // next Round.
    AppMenus::JoinOption()->Tag = 2;
    Host(QStringLiteral("Alpha"));
    Seat(1, QStringLiteral("Bravo"));
    game->Foot(0)->Enabled = true;
    game->Foot(1)->Cards = {3, 4};
    game->Foot(1)->Enabled = true;
    // Seats 2 and 3 were empty when the round was dealt.
    for (int seat : {2, 3}) {
        game->PlayerName(seat)->Disable(true);
        Strike(seat, true);
    }
    Discards = {12};
    Peer echo;
    // The waiting newcomer is left out of the table replay. Its AddP and the wait notice come
    // after |Game|On|, and seat 2 is not held by a placeholder.
    const QStringList expected = {
        "|DisC|12|1",
        "|AddP|[Hold3]",
        "|AddP|Alpha", "|Host|Alpha|[ 0 cards in Hand ]", "|SoFo|Alpha",
        "|AddP|Bravo", "|Host|Bravo|[ 2 cards in Hand ]", "|SoFo|Bravo",
        "|RemP|[Hold3]",
        "|Game|On|Bravo",
        "|AddP|Echo",
        "|Chat|*You will join in the next Game",
    };
    EXPECT_EQ(ReplayTo(echo, QStringLiteral("Echo"), int(expected.size())), expected);
    // The newcomer takes the first empty seat, 2, but its name stays disabled until the next game.
    EXPECT_EQ(PlayerList[2], QStringLiteral("Echo"));
    EXPECT_TRUE(game->PlayerName(2)->Disabled());
}

TEST_F(Replay, AWaitingPlayersScoreTravelsWithItsAnnouncementAndTheRoundNoticeFollows)
{
    Round(QStringLiteral("Alpha"), 0);
    AppMenus::JoinOption()->Tag = 1;
    Host(QStringLiteral("Alpha"));
    for (int seat : {1, 2, 3}) {
        game->PlayerName(seat)->Disable(true);
        Strike(seat, true);
    }
    Scores.insert(QStringLiteral("Echo"), 35);
    Peer echo;
    // The score travels right after the waiting player's own AddP, before the notice.
    const QStringList expected = {
        "|AddP|[Hold2]", "|AddP|[Hold3]", "|AddP|Alpha", "|Host|Alpha|[ 0 cards in Foot ]",
        "|RemP|[Hold3]", "|RemP|[Hold2]", "|Game|On|Alpha",
        "|AddP|Echo",    "|Scor|Echo|Score[35]", "|Chat|*You will join in the next Round",
    };
    EXPECT_EQ(ReplayTo(echo, QStringLiteral("Echo"), int(expected.size())), expected);
}

TEST_F(Replay, APlayerBackInItsKeptSeatGetsItsHandFootBooksAndTheOtherKeptSeatsStruck)
{
    Round(QStringLiteral("Alpha"), 0);
    Host(QStringLiteral("Alpha"));
    Kept(1, QStringLiteral("Bravo"));
    Kept(2, QStringLiteral("Cy"));
    // Seat 1's Foot holds 20, 7, 33, and they are dealt to Bravo in that order as |Deal|20|7|33.
    game->Foot(1)->Cards = {20, 7, 33};
    game->Foot(1)->Enabled = true;
    game->Foot(2)->Cards = {8};
    Book(1, 2, {9, 10}, 2);
    Scores.insert(QStringLiteral("Bravo"), 40);
    Peer bravo;
    // The returning player is announced first with its score and its own foot, books and marks.
    // The other kept seat, Cy, is shown and finally withdrawn with |RemP|Cy.
    const QStringList expected = {
        "|AddP|Bravo", "|Scor|Bravo|Score[40]", "|Deal|20|7|33", "|SoFo|Bravo", "|Book|Bravo|2|9|10",
        "|Undo|Bravo|2|2",
        "|AddP|Cy", "|Host|Cy|[ 1 card in Foot ]",
        "|AddP|[Hold3]",
        "|AddP|Alpha", "|Host|Alpha|[ 0 cards in Foot ]",
        "|RemP|[Hold3]",
        "|Game|On|Alpha",
        "|RemP|Cy",
    };
    EXPECT_EQ(ReplayTo(bravo, QStringLiteral("Bravo"), int(expected.size())), expected);
    EXPECT_EQ(game->ScoreMsg(1)->text(), QStringLiteral("Score[40]"));
}

// ---- Seats kept and "[Hold]" placeholders as the other players see them

class Seats : public Replay
{
protected:
    std::unique_ptr<Peer> Join(const QString& name)
    {
        // The peer is joined through Joined; its replay is awaited here before anything else is
        // read.
        auto peer = Joined(name);
        // Its replay is through once the host's seat is announced and every placeholder is
        // withdrawn again; the watchers' lines start after it.
        const auto done = [&] {
            const QStringList& l = peer->lines;
            const auto holds = [&](const char* head) {
                return std::count_if(l.begin(), l.end(), [&](const QString& x) { return x.startsWith(QLatin1String(head)); });
            };
            // The prefix "|AddP|[Hold" matches both [Hold] and numbered placeholders like [Hold3],
            // so the counts pair every placeholder with its withdrawal.
            return l.contains(QStringLiteral("|AddP|Hosty")) && holds("|AddP|[Hold") == holds("|RemP|[Hold");
        };
        // A failed join or replay yields nullptr, which each test checks with ASSERT_TRUE.
        if (!peer || !WaitUntil(done))
            return nullptr;
        // The replay is discarded so that later Until calls compare only the lines that followed
        // it.
        peer->Take();
        return peer;
    }
    // The lines a watcher receives until `last` arrives.
    static QStringList Until(Peer& watcher, const QString& last)
    {
        // On timeout every line taken so far is returned, so the mismatch is visible. Otherwise
        // lines after `last` are cut off.
        if (!watcher.WaitFor(last))
            return watcher.Take();
        const QStringList lines = watcher.Take();
        return lines.mid(0, lines.indexOf(last) + 1);
    }
};

TEST_F(Seats, TwoSeatsAPlayerWhoLeavesARoundComesBackToItsSeat)
{
    // One player seat beside the host's, so a seat kept for a leaver fills the table.
    MaxPlayers = 1;
    MaxUsers = 2;
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    Round(QStringLiteral("Hosty"), 0);
    RndDeck = {1, 2, 3, 4};
    AppMenus::JoinOption()->Tag = 1;
    ann->sock.Disconnect();
    // Waiting for no client sockets makes sure the leave has been handled before the kept seat is
    // checked.
    ASSERT_TRUE(WaitUntil([&] { return server->cSocks.isEmpty(); }));
    EXPECT_EQ(PlayerList[1], QStringLiteral("Ann"));
    // The kept seat stays struck and its Foot loses its owner's name until the player returns.
    EXPECT_FALSE(game->Strike(1)->isHidden());
    EXPECT_EQ(game->Foot(1)->uName, QString());

    // The kept seat fills the table: a new name is refused.
    Peer cy;
    ASSERT_TRUE(cy.Open(port));
    cy.SendUsr3(QStringLiteral("Cy"), QStringLiteral("27"));
    EXPECT_TRUE(cy.WaitClosed());
    EXPECT_EQ(cy.errs, QStringList{"*Game Full"});

    auto back = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(back);
    EXPECT_EQ(PlayerList[1], QStringLiteral("Ann"));
    EXPECT_TRUE(game->Strike(1)->isHidden());

    // Between rounds of a game without partners the seat is freed and cleared.
    RoundOn = false;
    game->ScoreMsg(1)->setText(QStringLiteral("Score[5]"));
    back->sock.Disconnect();
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    EXPECT_EQ(game->PlayerName(1)->text(), QStringLiteral("[ Waiting for Player ]"));
    EXPECT_EQ(game->ScoreMsg(1)->text(), QString());
    EXPECT_FALSE(game->Strike(1)->isHidden());
}

TEST_F(Seats, ThreeSeatsANewcomerOnSeatOneIsAnnouncedUnderAPlaceholderToSeatTwo)
{
    MaxPlayers = 2;
    MaxUsers = 3;
    auto ann = Join(QStringLiteral("Ann"));
    auto bob = Join(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    // Ann, already seated, sees only Bob's AddP, with no placeholders.
    EXPECT_EQ(Until(*ann, QStringLiteral("|AddP|Bob")), QStringList{"|AddP|Bob"});
    bob->Take();

    ann->sock.Disconnect();
    EXPECT_EQ(Until(*bob, QStringLiteral("|RemP|Ann")), QStringList{"|RemP|Ann"});
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));

    auto cy = Join(QStringLiteral("Cy"));
    ASSERT_TRUE(cy);
    EXPECT_EQ(PlayerList[1], QStringLiteral("Cy"));
    // Bob at seat 2 sees the newcomer at seat 1 wrapped in a [Hold] added before it and withdrawn
    // after it.
    EXPECT_EQ(Until(*bob, QStringLiteral("|RemP|[Hold]")),
              (QStringList{"|AddP|[Hold]", "|AddP|Cy", "|RemP|[Hold]"}));
}

TEST_F(Seats, FourSeatsWithoutPartnersTheNextSeatNeedsNoPlaceholder)
{
    auto ann = Join(QStringLiteral("Ann"));
    auto bob = Join(QStringLiteral("Bob"));
    auto cy = Join(QStringLiteral("Cy"));
    ASSERT_TRUE(ann && bob && cy);
    // Ann sees each later joiner plainly, and Bob sees only Cy: without partners, no placeholder
    // is sent to the watchers.
    EXPECT_EQ(Until(*ann, QStringLiteral("|AddP|Cy")), (QStringList{"|AddP|Bob", "|AddP|Cy"}));
    EXPECT_EQ(Until(*bob, QStringLiteral("|AddP|Cy")), QStringList{"|AddP|Cy"});
    EXPECT_EQ((std::array<QString, 4>{"Hosty", "Ann", "Bob", "Cy"}), PlayerList);

    // A fifth is refused: every seat is taken.
    Peer dee;
    ASSERT_TRUE(dee.Open(port));
    dee.SendUsr3(QStringLiteral("Dee"), QStringLiteral("27"));
    EXPECT_TRUE(dee.WaitClosed());
    EXPECT_EQ(dee.errs, QStringList{"*Game Full"});
}

TEST_F(Seats, FourSeatsWithPartnersSeatThreeHoldsItsPartnerSeatForSeatTwo)
{
    Partners = true;
    auto ann = Join(QStringLiteral("Ann"));
    auto bob = Join(QStringLiteral("Bob"));
    auto cy = Join(QStringLiteral("Cy"));
    ASSERT_TRUE(ann && bob && cy);
    cy->Take();

    // Leaving while no game runs frees the seat; its team line is emptied first.
    ann->sock.Disconnect();
    // The empty team line is sent before the removal.
    EXPECT_EQ(Until(*cy, QStringLiteral("|RemP|Ann")), (QStringList{"|Host|Ann|", "|RemP|Ann"}));
    bob->sock.Disconnect();
    EXPECT_EQ(Until(*cy, QStringLiteral("|RemP|Bob")), (QStringList{"|Host|Bob|", "|RemP|Bob"}));
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && PlayerList[2].isEmpty(); }));
    EXPECT_EQ(game->HostMsg(1)->text(), QString());

    auto dee = Join(QStringLiteral("Dee"));
    ASSERT_TRUE(dee);
    EXPECT_EQ(PlayerList[1], QStringLiteral("Dee"));
    EXPECT_EQ(game->HostMsg(1)->text(), QStringLiteral("TeamA"));
    // The new player at seat 1 is wrapped in a [Hold]. Its team line comes after the placeholder
    // is withdrawn, and the seat's HostMsg is reset to TeamA.
    EXPECT_EQ(Until(*cy, QStringLiteral("|Host|Dee|TeamA")),
              (QStringList{"|AddP|[Hold]", "|AddP|Dee", "|RemP|[Hold]", "|Host|Dee|TeamA"}));
}

TEST_F(Seats, APartnershipGameKeepsALeaversSeatBetweenRounds)
{
    Partners = true;
    auto ann = Join(QStringLiteral("Ann"));
    auto bob = Join(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    bob->Take();
    // A game is on but no round: with partners the leaver's seat is still kept, while the watchers
    // see the same team-line clearing and removal as when no game runs.
    GameOn = true;
    ann->sock.Disconnect();
    EXPECT_EQ(Until(*bob, QStringLiteral("|RemP|Ann")), (QStringList{"|Host|Ann|", "|RemP|Ann"}));
    EXPECT_EQ(PlayerList[1], QStringLiteral("Ann"));
    EXPECT_FALSE(game->Strike(1)->isHidden());
}

} // namespace
