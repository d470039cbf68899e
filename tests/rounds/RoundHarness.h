#pragma once

#include <QPointer>

#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "protocol/HostHarness.h"
#include "protocol/LineFields.h"
#include "rounds/CardLedger.h"

// Whole rounds on a real hosting table against scripted players over 127.0.0.1.

namespace roundharness {

using hostharness::WaitUntil;

// A scripted player that keeps its hand from the host's lines and, when told to, plays each
// of its turns: draw, then discard the first card of its hand.
class Player : public hostharness::Peer
{
public:
    explicit Player(const QString& n) : name(n)
    {
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) { Follow(c, d); });
    }

    void Follow(const QString& cmd, const QString& data)
    {
        using znkGlobals::SameText;
        if (cmd == GameLine::Head::Game && GameLine::ReadGameKind(data) == GameLine::GameKind::Deal
            && data != QLatin1String("Start")) {
            hand = GameLine::ReadCards(data);
        } else if (cmd == GameLine::Head::Deal) {
            const bool foot = GameLine::IsFootDeal(data);
            hand += LineFields(data).Numbers(foot ? 2 : 1);
            if (autoPlay && myTurn && !foot)
                DiscardFirst();
        } else if (cmd == GameLine::Head::Turn) {
            myTurn = SameText(data, name);
            if (myTurn) {
                ++turns;
                if (autoPlay)
                    Send(GameLine::Draw());
            }
        }
    }

    void DiscardFirst()
    {
        const int32_t card = hand.takeFirst();
        myTurn = false;
        Send(GameLine::Discard(card));
    }

    QStringList Heads(const QString& head) const
    {
        QStringList out;
        for (const QString& l : lines) {
            if (l.startsWith(head))
                out << l;
        }
        return out;
    }

    QString name;
    QVector<int32_t> hand;
    bool autoPlay = false;
    bool myTurn = false;
    int turns = 0;
};

class RoundTest : public hostharness::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        using namespace znkGlobals;
        StartIdx = 0;
        SeedShuffle(20261214);
        game->SetAutoDraw(true);
        game->CanPlay = false;
        Options.SetCell(1, 2, RuleItemText(RoundsRule, 0));
        // One black and one red book to go out, no wild book.
        Options.SetCell(5, 0, QStringLiteral("0"));
        Options.SetCell(5, 3, QStringLiteral("0"));
        Options.SetCell(2, 3, QStringLiteral("0"));
    }

    void TearDown() override
    {
        players.clear();
        HostTest::TearDown();
        znkGlobals::StartIdx = 0;
    }

    // Joins the named players in order (seats 1, 2, 3) and keeps a ledger check on every line
    // the host takes from them.
    void Join(const QStringList& names, const QStringList& robots = {})
    {
        for (const QString& n : names) {
            auto p = std::make_unique<Player>(n);
            ASSERT_TRUE(p->Open(port));
            if (robots.contains(n))
                p->JoinRobot(n);
            else
                ASSERT_TRUE(p->JoinCurrent(n));
            ASSERT_TRUE(WaitUntil([&] { return server->Get(n) != nullptr; }));
            WatchLedger(server->Get(n));
            players.push_back(std::move(p));
        }
        ASSERT_TRUE(Sync());
    }

    // Every line the host sent before now has reached every player, whose records are then
    // emptied: a chat line goes to all on the connections the earlier lines took.
    bool Sync()
    {
        const std::optional<std::vector<QStringList>> seen = Settle();
        return seen.has_value();
    }

    // As Sync, giving what each player received before the barrier (nothing for a closed one).
    std::optional<std::vector<QStringList>> Settle()
    {
        Player* speaker = nullptr;
        for (auto& p : players) {
            if (!p->closed && !speaker)
                speaker = p.get();
        }
        std::vector<QStringList> seen(players.size());
        if (!speaker)
            return seen;
        const QString words = QStringLiteral("sync %1").arg(++m_syncs);
        const QString echo = GameLine::Chat(GameLine::Words(speaker->name, words));
        speaker->Send(GameLine::Chat(words));
        for (size_t k = 0; k < players.size(); ++k) {
            Player& p = *players[k];
            if (p.closed)
                continue;
            if (!WaitUntil([&] { return p.lines.contains(echo) || p.closed; }))
                return std::nullopt;
            const QStringList lines = p.Take();
            const int at = int(lines.indexOf(echo));
            seen[k] = at < 0 ? lines : lines.mid(0, at);
        }
        return seen;
    }

    void WatchLedger(cSocket* sock)
    {
        QObject::connect(sock, &PlixSocket::CmdReceived, sock, [this](const QString& c, const QString& d) {
            ++linesTaken;
            const QString off = LedgerOff();
            if (!off.isEmpty())
                ledgerFaults << c + d + QStringLiteral(": ") + off;
        });
    }

    // "" while the table holds exactly the decks of the round's shuffle.
    QString LedgerOff() const
    {
        if (!znkGlobals::GameOn || decks == 0)
            return {};
        return CardLedger::Check(*game, decks);
    }

    void Start()
    {
        const int round = znkGlobals::RoundIdx;
        const int seated = DecksFor(znkGlobals::PlayerCount());
        game->StartGame();
        if (znkGlobals::RoundIdx != round)
            decks = seated;
        const QString off = LedgerOff();
        EXPECT_TRUE(off.isEmpty()) << off.toStdString();
    }

    static int DecksFor(int seated)
    {
        const int k = znkGlobals::Options.Number(znkGlobals::DecksRule, 0);
        return k > 1 ? 2 * seated : seated + k;
    }

    bool HostOnTurn() const
    {
        using namespace znkGlobals;
        return RoundOn && TurnIdx == 0 && SameText(WhoTurn, PlayerList[0]);
    }

    // The host's own turn: the draw when it is still open, then its first card discarded.
    void HostDiscards()
    {
        if (game->DrawOffered())
            game->DrawTwo();
        HandCanvas* hand = game->Hand();
        ASSERT_FALSE(hand->Cards.isEmpty());
        ASSERT_TRUE(game->DiscardCard(hand->Cards.first().Value)) << game->HostMsg(0)->text().toStdString();
        const QString off = LedgerOff();
        if (!off.isEmpty())
            ledgerFaults << QStringLiteral("host discard: ") + off;
    }

    // Plays with every scripted player on auto until the round ends (or `turns` host turns).
    void PlayOut(int maxHostTurns = 10000)
    {
        for (auto& p : players)
            p->autoPlay = true;
        for (int k = 0; k < maxHostTurns && znkGlobals::RoundOn; ++k) {
            if (!WaitUntil([&] { return !znkGlobals::RoundOn || HostOnTurn(); }, 20000))
                break;
            if (HostOnTurn())
                HostDiscards();
        }
    }

    // A card of that rank (a joker with wild) out of the stock.
    int32_t FromStock(int rank, bool wild = false)
    {
        using namespace znkGlobals;
        for (int k = 0; k < RndDeck.size(); ++k) {
            const int32_t c = RndDeck[k];
            if (wild ? c >= 53 : RankIndex(c) == rank) {
                RndDeck.removeAt(k);
                return c;
            }
        }
        ADD_FAILURE() << "no card of rank " << rank << " left";
        return 0;
    }

    // The seat's row holds a complete black book of nines (six and a joker) and a red book
    // of seven jacks, taken from the stock: 410 and 570 points under the first Books rule.
    void GiveBooks(int seat)
    {
        BookCanvas* black = game->Books(seat * 12 + 6);
        for (int k = 0; k < 6; ++k)
            black->add(FromStock(7));
        black->add(FromStock(0, true));
        black->Update();
        BookCanvas* red = game->Books(seat * 12 + 8);
        for (int k = 0; k < 7; ++k)
            red->add(FromStock(9));
        red->Update();
    }

    // A remote seat has played its hand down to `keep` cards (back to the stock) and, with
    // takeFoot, taken up its foot (played away too).
    void PlayDown(int seat, int keep, bool takeFoot)
    {
        FootCanvas* record = game->Foot(seat);
        while (record->Cards.size() > keep) {
            znkGlobals::RndDeck.append(record->Cards.last());
            record->Remove(int(record->Cards.size()) - 1);
        }
        if (takeFoot) {
            znkGlobals::RndDeck += LineFields(record->FootCards).Numbers(4);
            record->FootCards.clear();
            record->FootPoints = 0;
            record->Enabled = false;
        }
    }

    // The round scored and closed, as going out or an empty stock ends it.
    void EndRound() { game->SendScores(QString()); }

    Player& P(int k) { return *players[size_t(k)]; }

    std::vector<std::unique_ptr<Player>> players;
    QStringList ledgerFaults;
    int linesTaken = 0;
    int decks = 0;

private:
    int m_syncs = 0;
};

} // namespace roundharness
