#include "RoundHarness.h"

#include <QScrollBar>

#include "widgets/RectangleControl.h"
#include "shell/StaticText.h"
#include "support/KeptText.h"

using namespace roundharness;
using namespace znkGlobals;

namespace {

// The host plays its turns by clicking its own table while scripted players play theirs:
// every move keeps the decks whole, and the round runs to its end.
class HostClicks : public RoundTest
{
protected:
    void Check(const char* move)
    {
        const QString off = LedgerOff();
        if (!off.isEmpty())
            ledgerFaults << QString::fromLatin1(move) + QStringLiteral(": ") + off;
    }
    int IndexOf(int32_t value) const
    {
        const QList<CardID>& cards = game->Hand()->Cards;
        for (int i = 0; i < cards.size(); ++i) {
            if (cards[i].Value == value)
                return i;
        }
        return -1;
    }
    void ClickCard(int index)
    {
        QScrollBar* scroll = game->HandScroll();
        // Bring the card into view, as a player scrolls to it.
        if (index < scroll->value() || index > scroll->value() + 10)
            scroll->setValue(std::min(index, scroll->maximum()));
        QTest::mouseClick(game->Hand(), Qt::LeftButton, {}, QPoint(HandRecord::Strip * (index - scroll->value()) + 4, 20));
    }
    void ClearSelection()
    {
        for (int guard = 0; guard < 100; ++guard) {
            int selected = -1;
            for (int i = 0; i < game->Hand()->Cards.size() && selected < 0; ++i) {
                if (game->Hand()->Cards[i].Selected)
                    selected = i;
            }
            if (selected < 0)
                return;
            ClickCard(selected);
        }
    }
    // Only this card selected.
    void SelectOnly(int32_t value)
    {
        ClearSelection();
        ClickCard(IndexOf(value));
        for (int i = 0; i < game->Hand()->Cards.size(); ++i) {
            if (game->Hand()->Cards[i].Selected && game->Hand()->Cards[i].Value != value)
                ClickCard(i);
        }
    }

    void Turn()
    {
        if (!game->Draw()->isHidden() && game->Draw()->isEnabled()) {
            QTest::mouseClick(game->Draw(), Qt::LeftButton);
            Check("draw");
        }
        // Meld each rank held three times or more, keeping two cards to go on with.
        for (bool melded = true; melded;) {
            melded = false;
            QMap<int, QVector<int32_t>> ranks;
            for (const CardID& c : game->Hand()->Cards) {
                const int r = RankIndex(c.Value);
                if (r >= 2 && r <= 12)
                    ranks[r].append(c.Value);
            }
            for (auto it = ranks.begin(); it != ranks.end() && !melded; ++it) {
                if (it.value().size() < 3 || game->Hand()->Cards.size() - it.value().size() < 2)
                    continue;
                ClearSelection();
                ClickCard(IndexOf(it.value().first()));
                const int before = int(game->Books(it.key() - 1)->Cards.size());
                QTest::mouseClick(game->Books(it.key() - 1), Qt::LeftButton, {}, QPoint(5, 5));
                Check("meld");
                melded = game->Books(it.key() - 1)->Cards.size() > before;
                melds += melded ? 1 : 0;
            }
        }
        // Discard the highest card; a refusal that takes a short first meld back is clicked past.
        for (int tries = 0; tries < 3 && SameText(WhoTurn, PlayerList[0]); ++tries) {
            SelectOnly(game->Hand()->Cards.last().Value);
            QTest::mouseClick(game->Discard(), Qt::LeftButton, {}, QPoint(30, 30));
            Check("discard");
        }
        ClearSelection();
        ++turns;
    }

    int turns = 0;
    int melds = 0;
};

TEST_F(HostClicks, TheHostsClicksPlayARoundToItsEnd)
{
    Join({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Options.SetCell(DiscardsRule, 0, QStringLiteral("1"));
    game->TurnColor(0)->SetFillColor(QColor(0xCC, 0xFF, 0xCC));
    znkGlobals::MeldReachable = true;
    Start();
    for (auto& p : players)
        p->autoPlay = true;
    ASSERT_TRUE(Sync());
    while (RoundOn && turns < 200) {
        if (!WaitUntil([&] { return !RoundOn || HostOnTurn(); }, 20000))
            break;
        if (HostOnTurn())
            Turn();
    }
    EXPECT_FALSE(RoundOn);
    EXPECT_GT(turns, 3);
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
    EXPECT_TRUE(Scores.contains(PlayerList[0]));
    // What the host laid reached the others as book lines under its name.
    EXPECT_GT(melds, 0);
    const QString host = GameLine::Head::Book + PlayerList[0] + u'|';
    int relayed = 0;
    for (const QString& line : P(0).Heads(GameLine::Head::Book))
        relayed += line.startsWith(host) ? 1 : 0;
    EXPECT_EQ(relayed, melds);
}

TEST_F(HostClicks, OneTurnFromThePileThroughTheFootToGoingOut)
{
    Join({QStringLiteral("Ann")});
    Options.SetCell(DiscardsRule, 0, QStringLiteral("1"));   // "Draw 3"
    Start();
    ASSERT_TRUE(Sync());
    if (!HostOnTurn()) {
        P(0).autoPlay = true;
        P(0).Send(GameLine::Draw());
        ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
        P(0).autoPlay = false;
    }
    ASSERT_TRUE(Sync());

    // Arrange the host's cards from the stock, every card staying on the table: a pair of
    // fives, three kings, a pile of two kings under a five, a foot of queens, aces and fours,
    // and a complete black and red book already down.
    // Ann's cards go back to the stock too, so the ranks needed are there.
    PlayDown(1, 0, true);
    HandCanvas* hand = game->Hand();
    for (const CardID& c : hand->Cards)
        RndDeck.append(c.Value);
    hand->Reset();
    RndDeck += Discards;
    Discards.clear();
    FootCanvas* foot = game->Foot(0);
    RndDeck += LineFields(foot->FootCards).Numbers(1);
    const auto take = [&](int rank, int n) {
        QVector<int32_t> v;
        for (int k = 0; k < n; ++k)
            v.append(FromStock(rank));
        return v;
    };
    const QVector<int32_t> fives = take(3, 3);
    for (int32_t c : fives.mid(0, 2) + take(11, 3))
        hand->Add(c);
    hand->Sort(true);
    Discards = take(11, 2);
    Discards.append(fives[2]);
    QStringList stored;
    foot->FootPoints = 0;
    for (int32_t c : take(10, 4) + take(12, 4) + take(2, 3)) {
        stored << QString::number(c);
        foot->FootPoints += CardPoints(c);
    }
    foot->FootCards = stored.join(u'|');
    GiveBooks(0);
    game->CanPlay = true;
    game->Draw()->show();
    game->Draw()->setEnabled(true);
    ASSERT_TRUE(LedgerOff().isEmpty()) << LedgerOff().toStdString();

    // The pair of fives takes the pile onto the fives.
    ClickCard(0);
    ClickCard(1);
    QTest::mouseClick(game->Discard(), Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_TRUE(PlayDiscard);
    QTest::mouseClick(game->Books(2), Qt::LeftButton, {}, QPoint(5, 5));
    Check("pick-up");
    EXPECT_EQ(game->Books(2)->Cards.size(), 3);
    EXPECT_TRUE(Discards.isEmpty());
    EXPECT_EQ(hand->Cards.size(), 5);

    // Five kings empty the hand: the foot comes up.
    ClickCard(0);
    QTest::mouseClick(game->Books(10), Qt::LeftButton, {}, QPoint(5, 5));
    Check("kings");
    EXPECT_FALSE(foot->Enabled);
    EXPECT_EQ(hand->Cards.size(), 11);

    // The foot melded down to nothing goes out.
    for (int slot : {9, 11, 1}) {
        ClearSelection();
        int first = -1;
        for (int i = 0; i < hand->Cards.size() && first < 0; ++i) {
            if (RankIndex(hand->Cards[i].Value) == slot + 1)
                first = i;
        }
        ASSERT_GE(first, 0);
        ClickCard(first);
        QTest::mouseClick(game->Books(slot), Qt::LeftButton, {}, QPoint(5, 5));
        Check("foot meld");
    }
    EXPECT_TRUE(hand->Cards.isEmpty());
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(testsupport::KeptText(*game->Chat()).contains("*You went out!"));
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();

    // What Ann saw, in order.
    ASSERT_TRUE(WaitUntil([&] { return P(0).lines.contains(GameLine::DisC("Out", 0)); }));
    const QStringList seen = P(0).lines;
    const auto at = [&](const QString& prefix) {
        for (int i = 0; i < seen.size(); ++i) {
            if (seen[i].startsWith(prefix))
                return i;
        }
        return -1;
    };
    const int pickUp = at("|Book|Hosty|2|");
    const int pile = at("|DisC|0Play|0");
    const int noFoot = at("|NoFo|Hosty");
    const int out = at("|DisC|Out|0");
    EXPECT_GE(pickUp, 0);
    EXPECT_GT(pile, pickUp);
    EXPECT_GT(noFoot, pile);
    EXPECT_GT(out, noFoot);
    EXPECT_GT(at("|Scor|Hosty|"), out);
}

} // namespace
