/*
 * Ends a round on the host. SendScores, or SendPartScores when Partners is on, clears RoundOn and
 * announces who went out. It then adds each seat's or team's round result to Scores, shows it on
 * the seat labels, sends it to the joined players and reveals every foot still held. After round
 * 4, the leaders from RoundScore::Best are announced with fireworks, a Wnrs line per player and a
 * chat line. A seat is struck when its strike line exists and is showing.
 */
#include "gamewindow/Game.h"

#include "assets/Assets.h"
#include "widgets/LineControl.h"
#include "melding/BookRules.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "rounds/RoundScore.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// Scoring a round on the host, for players and for partnerships, and naming the winners.

namespace {

bool Struck(const Game* game, int seat)
{
    // A seat without a strike line counts as not struck.
    const LineControl* line = game->Strike(seat);
    return line && !line->isHidden();
}

} // namespace

void Game::ShowOut(int seat)
{
    if (FootCanvas* foot = Foot(seat)) {
        foot->UseFocusRing = true;
        foot->Update();
    }
}

int32_t Game::BoardPoints(int row) const
{
    QVector<const BookRecord*> books;
    // Row r takes BookRules::Slots consecutive books starting at slot r × Slots, so each row is
    // scored only on its own books.
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        books.append(Books(row * BookRules::Slots + slot));
    using znkGlobals::Options;
    return RoundScore::Board(books, Options.Books(), Options.WildBook());
}

int32_t Game::HeldPoints(int seat) const
{
    const FootCanvas* foot = Foot(seat);
    // Seat 0's unplayed cards are on the hand canvas and a remote seat's are on its foot record.
    // The points of an unplayed foot are added in both cases.
    return (seat == 0 ? m_hand->Points : foot->Points) + foot->FootPoints;
}

void Game::GoingOut(const QString& outName)
{
    using namespace znkGlobals;
    // An empty name means nobody went out, so no sound, focus ring or chat line follows.
    if (outName.isEmpty())
        return;
    PlaySnd(Assets::Outfx());
    ShowOut(TurnIdx);
    // The name is compared with seat 0's label to choose the "You" wording.
    m_chat->Add(SameText(outName, PlayerName(0)->text()) ? QStringLiteral("*You went out!")
                                                          : u'*' + outName + QStringLiteral(" went out!"));
}

void Game::RevealFoot(int seat, const QString& chatName)
{
    using namespace znkGlobals;
    const FootCanvas* foot = Foot(seat);
    const GameLine::Cards cards = RoundScore::FootCards(foot->FootCards);
    const QString list = GameLine::CardList(cards);
    const QString name = PlayerList[size_t(seat)];
    // The host's own foot is broadcast to every socket. A remote seat's foot goes to its owner as
    // a Foot line, and everyone else gets OhFo through SendButNot.
    if (seat == 0) {
        m_chat->AddFoot(QStringLiteral("Your"), list);
        if (HostSocket)
            HostSocket->Send(GameLine::OhFo(name, cards));
        return;
    }
    if (HostSocket) {
        if (cSocket* sock = HostSocket->Get(foot->uName))
            sock->Send(GameLine::Foot(cards));
    }
    m_chat->AddFoot(chatName, list);
    if (HostSocket)
        HostSocket->SendButNot(name, GameLine::OhFo(name, cards));
}

void Game::SendScores(const QString& outName)
{
    using namespace znkGlobals;
    if (Partners) {
        SendPartScores(outName);
        return;
    }
    RoundOn = false;
    GoingOut(outName);

    for (int seat = 0; seat < Seats; ++seat) {
        const QString name = PlayerName(seat)->text();
        // A struck seat is skipped entirely, so it neither scores nor has its foot revealed.
        if (Struck(this, seat)) {
            // A seat kept for a player who left is freed now that the round is over.
            if (!PlayerName(seat)->Disabled())
                RemovePlayer(name);
            continue;
        }
        const int32_t board = BoardPoints(seat);
        // Only the seat whose label matches outName counts as out; an empty outName leaves every
        // seat not out.
        const bool out = !outName.isEmpty() && SameText(name, outName);
        const int32_t held = HeldPoints(seat);
        // A name missing from Scores starts at 0, so a first round's total is just this round's
        // score.
        const int32_t total = Scores.value(name, 0) + RoundScore::PlayerScore(board, out, held);
        Scores.insert(name, total);
        const QString line = RoundScore::PlayerLine(RoundIdx, board, out, held);
        const QString score = GameLine::ScoreText(total);
        ScoreMsg(seat)->setText(score);
        HostMsg(seat)->setText(line);
        if (HostSocket)
            HostSocket->Send(GameLine::Lines({GameLine::Host(name, line), GameLine::Scor(name, score)}));
        // Only feet still enabled are revealed. DealFoot clears Enabled once it hands a foot to
        // its seat.
        if (Foot(seat)->Enabled)
            RevealFoot(seat, PlayerList[size_t(seat)] + QStringLiteral("'s"));
    }
    // In singles, the leaders serve both as the announced names and as the players given
    // fireworks.
    if (RoundIdx == 4) {
        const RoundScore::Leaders leaders = RoundScore::Best(Scores);
        AnnounceWinners(leaders.keys, leaders.keys, leaders.best);
    }
}

void Game::SendPartScores(const QString& outName)
{
    using namespace znkGlobals;
    RoundOn = false;
    GoingOut(outName);
    // If any struck seat from 1 up is found, the whole game stops and no team is scored. Seat 0 is
    // not checked.
    for (int seat = 1; seat < Seats; ++seat) {
        if (Struck(this, seat)) {
            StopGame(false);
            return;
        }
    }

    // Teams are seats 0–1 and 2–3. Board points come from the first member's row only, while held
    // points add both members.
    for (int first : {0, 2}) {
        const int second = first + 1;
        const QString team = GetTeam(first);
        const QString firstName = PlayerName(first)->text();
        const QString secondName = PlayerName(second)->text();
        const int32_t board = BoardPoints(first);
        // The team counts as out when either member's name matches.
        const bool out = !outName.isEmpty() && (SameText(outName, firstName) || SameText(outName, secondName));
        const int32_t held = HeldPoints(first) + HeldPoints(second);
        const int32_t total = Scores.value(team, 0) + RoundScore::TeamScore(board, out, held);
        Scores.insert(team, total);
        const QString line = RoundScore::TeamLine(team, RoundIdx, board, out, held);
        const QString score = GameLine::ScoreText(total);
        ScoreMsg(first)->setText(score);
        HostMsg(first)->setText(line);
        // SendButNot skips the second member, who gets its own copy below under its socket's user
        // name.
        if (HostSocket)
            HostSocket->SendButNot(secondName, GameLine::Lines({GameLine::Host(firstName, line),
                                                                GameLine::Scor(firstName, score)}));
        // Seat 0's count comes from the hand canvas; other seats use their foot record's Cards.
        const int cards = (first == 0 ? int(m_hand->Cards.size()) : int(Foot(first)->Cards.size())) +
                          int(Foot(second)->Cards.size());
        const QString both = RoundScore::BothHands(team, cards);
        HostMsg(second)->setText(both);
        if (HostSocket)
            HostSocket->SendButNot(secondName, GameLine::Host(secondName, both));

        for (int member : {first, second}) {
            cSocket* sock = HostSocket ? HostSocket->Get(Foot(member)->uName) : nullptr;
            // The second member shows the partnership on its own seat, and its partner's count.
            if (member == second && sock) {
                sock->Send(GameLine::Lines({GameLine::Host(sock->UserName, line), GameLine::Scor(sock->UserName, score)}));
                sock->Send(GameLine::Host(firstName, both));
            }
            // The foot is revealed for each member whose foot is still enabled, and the chat name
            // has no possessive here.
            if (Foot(member)->Enabled)
                RevealFoot(member, PlayerList[size_t(member)]);
        }
    }
    if (RoundIdx == 4) {
        const RoundScore::Leaders leaders = RoundScore::Best(Scores);
        QStringList players;
        for (const QString& team : leaders.keys) {
            // Winning team names are split back into players on tabs, dropping empty parts, for
            // the fireworks and Wnrs lines.
            for (const QString& name : GetTeamNames(team).split(u'\t', Qt::SkipEmptyParts))
                players.append(name);
        }
        AnnounceWinners(leaders.keys, players, leaders.best);
    }
}

void Game::AnnounceWinners(const QStringList& names, const QStringList& players, int32_t best)
{
    using namespace znkGlobals;
    // With no leaders, nothing is played, shown or sent.
    if (names.isEmpty())
        return;
    PlaySnd(Assets::Overfx());
    m_showFireworks->Start(players.join(u'\t'));
    for (const QString& player : players) {
        if (HostSocket)
            HostSocket->Send(GameLine::Wnrs(player));
    }
    const QString text = RoundScore::Announcement(names, best);
    m_chat->Add(text);
    if (HostSocket)
        HostSocket->Send(GameLine::Chat(text));
}
