#include "RoundHarness.h"

#include <QScrollBar>

#include "gamewindow/RectangleControl.h"
#include "shell/StaticText.h"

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

} // namespace
