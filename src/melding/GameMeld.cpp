/*
 * Lays the local player's selected cards on one book of the own row. MeldOnto first makes the
 * hand's selection match the requested cards, then checks the turn, the draw state, the book
 * rules, the initial-meld points and the going-out rules before any card moves. Once the meld is
 * laid, a joined copy sends it to the host and the host relays it. A waiting pile pick-up is
 * completed by the host in CompleteHostPickUp, or a joined copy requests it from the host. Helpers
 * take the own row back into the hand, take up the foot and go out.
 */
#include "gamewindow/Game.h"

#include <QTimer>

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/RectangleControl.h"
#include "melding/MeldCheck.h"
#include "protocol/GameLine.h"
#include "melding/PileRule.h"
#include "rounds/RoundScore.h"
#include "shell/MenuItem.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// The local player's meld onto a book of its own row: every rule is checked before a card
// moves, then the meld is laid, made known, and may complete a pick-up of the pile, take up
// the foot or go out.

namespace {

// Marker colour set once the initial minimum is reached during a meld.
const QColor kOwnTurn(0xFF, 0xFF, 0xCC);
// The same colour GoGreen sets; before the initial meld, MeldOnto lets a meld through only while
// the marker shows it.
const QColor kMeldReachable(0xCC, 0xFF, 0xCC);
const QString kYourTurn = QStringLiteral("[ Your Turn ]");

} // namespace

// Shows the reason in the own message line and beeps.
void Game::Refuse(const QString& text)
{
    HostMsg(0)->setText(text);
    Platform::Get().Beep();
}

void Game::RefreshRounds()
{
    znkGlobals::Options.RefreshRounds();
}

bool Game::DrawOffered() const
{
    return !m_draw->isHidden() && m_draw->isEnabled();
}

int32_t Game::OwnRowPoints() const
{
    int32_t points = 0;
    // Row 0 is the local seat's row, books 0 to Slots - 1.
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        points += Books(slot)->Points;
    return points;
}

void Game::TakeBackOwnRow()
{
    using namespace znkGlobals;
    const QString name = PlayerName(0)->text();
    for (int slot = 0; slot < BookRules::Slots; ++slot) {
        BookCanvas* book = Books(slot);
        // Empty books are skipped and nothing is sent for them.
        if (book->Cards.isEmpty())
            continue;
        for (const int32_t card : book->Cards)
            m_hand->Add(card);
        ResetBook(book);
        m_hand->Sort(true);
        const QString data = name + u'|' + QString::number(slot);
        if (isHost) {
            // On the host with partners, taking back the row marks the own foot with a penalty.
            if (Partners)
                Foot(0)->Penalty = true;
            SendNoBook(name, data);
        } else {
            ClientSend(GameLine::Head::NoBo + data);
        }
    }
}

void Game::TakeUpOwnFoot()
{
    using namespace znkGlobals;
    FootCanvas* foot = Foot(0);
    // Whatever its length, every card of the stored foot reaches the hand.
    const GameLine::Cards cards = RoundScore::FootCards(foot->FootCards);
    if (!cards.isEmpty())
        PlaySnd(Assets::Dealfx());
    for (const int32_t card : cards)
        m_hand->Add(card);
    // The stored foot is emptied and disabled, so later checks see it as taken up.
    foot->FootCards.clear();
    foot->FootPoints = 0;
    m_hand->Sort(true);
    foot->Enabled = false;
    foot->Update();
    SendNoFoot(PlayerName(0)->text());
}

void Game::GoOutNow()
{
    using namespace znkGlobals;
    const QString name = PlayerName(0)->text();
    // The horn stops first; the host then sends the go-out marker as a discard and scores the
    // round, while a joined copy tells the host and ends its round locally.
    m_blowHorn->stop();
    if (isHost) {
        SendDiscard(name, GameLine::PileOut());
        SendScores(name);
        return;
    }
    ClientSend(GameLine::GoOut());
    RoundOn = false;
    PlaySnd(Assets::Outfx());
    ShowOut(TurnIdx);
    m_chat->Add(QStringLiteral("*You went out!"));
}

bool Game::Books_MouseDown(int book, int, int)
{
    QVector<int32_t> cards;
    for (const CardID& card : m_hand->Cards) {
        if (card.Selected)
            cards.append(card.Value);
    }
    // Returns true when the meld was not laid.
    return !MeldOnto(book, cards);
}

bool Game::SelectOnly(const QVector<int32_t>& cards)
{
    HandCanvas* hand = m_hand;
    QVector<int32_t> wanted = cards;
    QVector<bool> keep(hand->Cards.size(), false);
    // A copy already selected is taken before another of the same value.
    for (const bool selectedFirst : {true, false}) {
        for (int i = 0; i < hand->Cards.size(); ++i) {
            const CardID& card = hand->Cards[i];
            if (keep[i] || card.Selected != selectedFirst)
                continue;
            const int k = int(wanted.indexOf(card.Value));
            if (k >= 0) {
                keep[i] = true;
                wanted.removeAt(k);
            }
        }
    }
    // A requested card missing from the hand leaves the selection as it was and fails.
    if (!wanted.isEmpty())
        return false;
    // On success the whole selection is replaced: only the matched cards stay selected.
    for (int i = 0; i < hand->Cards.size(); ++i)
        hand->SetSelected(i, keep[i]);
    return true;
}

bool Game::MeldOnto(int book, const QVector<int32_t>& cards)
{
    using namespace znkGlobals;
    HandCanvas* hand = m_hand;
    if (!SelectOnly(cards))
        return false;
    const int32_t top = Discards.isEmpty() ? 0 : Discards.last();
    // Count, Group and Wild are read after SelectOnly, so they describe exactly the requested
    // cards.
    MeldCheck::Move move{book, hand->Count, hand->Group, hand->Wild};
    if (PlayDiscard) {
        // A waiting pick-up adds the top discard as one more natural and sets the rank to the
        // top's rank.
        ++move.naturals;
        move.rank = RankIndex(top);
    }
    if (move.naturals + move.wild == 0 || book < 0 || book >= BookRules::Slots || !RoundOn || WhoTurn.isEmpty())
        return false;
    const QString name = PlayerName(0)->text();
    if (WhoTurn != name) {
        Refuse(QStringLiteral("[ Please wait your Turn ]"));
        return false;
    }
    if (!m_draw->isHidden() && !m_draw->isEnabled()) {
        Platform::Get().Beep();
        return false;
    }

    const QVector<MeldCheck::Book> row = SideBooks(0);
    QString refusal = MeldCheck::Refusal(move, row[book]);
    // Naturals of two ranks, which a click cannot select, never match.
    if (refusal.isEmpty()) {
        QVector<int32_t> withTop = cards;
        if (PlayDiscard)
            withTop.append(top);
        // The second check sees the actual values, including the top discard when a pick-up waits.
        refusal = MeldCheck::Refusal(book, withTop, row[book]);
    }
    if (!refusal.isEmpty()) {
        Refuse(refusal);
        return false;
    }
    // Before the initial meld, a meld gets through only while the marker shows kMeldReachable.
    if (!CanPlay && TurnColor(0)->FillColor() != kMeldReachable) {
        Refuse(QStringLiteral("[ ") + QString::number(PtP) + QStringLiteral(" points needed for initial meld ]"));
        return false;
    }
    // A pick-up is an initial meld of its own: the roll-back below never applies to it.
    const bool drawOffered = DrawOffered();
    if (PlayDiscard) {
        CanPlay = true;
        RefreshRounds();
    } else if (drawOffered && move.rank > 0 && move.rank == RankIndex(top)) {
        Refuse(QStringLiteral("[ Play with Discard or Draw ]"));
        return false;
    }

    // The last cards.
    const int left = int(hand->Cards.size()) - hand->Count - hand->Wild;
    int32_t lastRank = 0;
    if (left == 1) {
        for (const CardID& card : hand->Cards) {
            if (!card.Selected) {
                lastRank = RankIndex(card.Value);
                break;
            }
        }
    }
    // The tally of books after this meld, given the rank of a single card that would remain.
    const BookRules::Tally after = MeldCheck::LookAhead(row, move, lastRank);
    FootCanvas* ownFoot = Foot(0);
    // To empty the hand before the initial meld while the foot is stored, the row plus the whole
    // hand must reach PtP; otherwise the row is taken back.
    if (!CanPlay && left == 0 && ownFoot->Enabled) {
        int32_t side = OwnRowPoints();
        for (const CardID& card : hand->Cards)
            side += CardPoints(card.Value);
        if (!MeldCheck::Reaches(side, PtP)) {
            TakeBackOwnRow();
            hand->Update();
            Refuse(QStringLiteral("[ ") + QString::number(PtP) + QStringLiteral(" Points needed to Play ]"));
            return false;
        }
        CanPlay = true;
        RefreshRounds();
    }
    // Going down to 0 or 1 card once the foot is taken up needs both book requirements, and then
    // the partner's stored foot can still block it when the seat's foot option is checked. Without
    // the requirements it is allowed only during a pick-up or while the draw is offered.
    if (left < 2 && !ownFoot->Enabled) {
        if (HasRed(after.red) && HasBlack(after.black)) {
            const MenuItem* required = FootPref(0);
            if (HostMsg(1)->text().left(4) == QStringLiteral("Team") && Foot(1)->Enabled && required
                && required->Checked()) {
                Refuse(QStringLiteral("[ Partner Foot required to go out ]"));
                return false;
            }
        } else if (!PlayDiscard && !drawOffered) {
            Refuse(QStringLiteral("[ Discard required until red && black Books ]"));
            return false;
        }
    }

    // Lay the meld.
    BookCanvas* target = Books(book);
    // Read before laying, so the glass sound plays only when this meld first completes the book.
    const bool wasComplete = target->Cards.size() >= BookRecord::Complete;
    // points starts from the row before the meld and adds each laid card, for the prompt at the
    // end.
    int32_t points = OwnRowPoints();
    GameLine::Cards laid;
    PlaySnd(Assets::Discardfx());
    for (const CardID& card : hand->Cards) {
        if (card.Selected)
            laid.append(card.Value);
    }
    if (PlayDiscard)
        laid.append(top);
    for (const int32_t card : laid) {
        target->add(card);
        points += CardPoints(card);
    }
    hand->Remove();
    if (!wasComplete && target->Cards.size() >= BookRecord::Complete)
        PlaySnd(Assets::Glassfx());
    // The line body is the Book message with its header cut off, so it can be sent under a Deal or
    // a Book header.
    const QString line = GameLine::Book(name, book, laid).mid(GameLine::Head::Book.size());

    // Make it known.
    if (!isHost) {
        if (PlayDiscard) {
            PlayDiscard = false;
            m_draw->hide();
            m_draw->setEnabled(false);
            HostMsg(0)->setText(QStringLiteral("[ Drawing Discards... ]"));
            m_draw->LockLeft = true;
            // A joined copy sends the pick-up as a Deal request and waits with the draw locked; it
            // returns before the going-out and prompt steps.
            ClientSend(GameLine::Head::Deal + QStringLiteral("Discards|") + line);
            return true;
        }
        ClientSend(GameLine::Head::Book + line);
        // With the draw still offered and at most one card left, the two cards are drawn now.
        if (hand->Cards.size() <= 1 && drawOffered)
            DrawTwo();
    } else {
        SendBook(name, line);
        if (PlayDiscard) {
            CompleteHostPickUp();
            return true;
        }
        if (drawOffered) {
            if (hand->Cards.size() <= 1)
                DrawTwo();
        } else if (hand->Cards.isEmpty() && ownFoot->Enabled) {
            TakeUpOwnFoot();
        }
    }
    // Going out needs an empty hand, the foot taken up and the draw control hidden.
    if (!ownFoot->Enabled && hand->Cards.isEmpty() && m_draw->isHidden()) {
        GoOutNow();
        return true;
    }

    if (CanPlay) {
        HostMsg(0)->setText(kYourTurn);
    } else if (!MeldCheck::Reaches(points, PtP)) {
        HostMsg(0)->setText(QStringLiteral("[ ") + QString::number(PtP - points) + QStringLiteral(" Points needed to Play ]"));
    } else {
        CanPlay = true;
        RefreshRounds();
        TurnColor(0)->SetFillColor(kOwnTurn);
        TurnColor(0)->repaint();
        HostMsg(0)->setText(kYourTurn);
    }
    if (m_blowHorn->isActive())
        m_blowHorn->start();
    return true;
}

void Game::CompleteHostPickUp()
{
    using namespace znkGlobals;
    const QString name = PlayerName(0)->text();
    PlayDiscard = false;
    m_draw->hide();
    m_draw->setEnabled(false);
    // The top was already laid with the meld, so it leaves the pile without going to the hand.
    Discards.removeLast();
    // PileRule::Extra gives how many more cards to take, from the Discards option and the size of
    // the pile left.
    int k = PileRule::Extra(znkGlobals::Options.Discards(), int(Discards.size()));
    PlaySnd(Assets::Dealfx());
    // An empty pile ends the taking, whatever the count.
    for (; k > 0 && !Discards.isEmpty(); --k)
        m_hand->Add(Discards.takeLast());
    // Sets the flag for the one-time red frame Discard_Paint draws.
    m_discard->LockLeft = true;
    if (Discards.isEmpty()) {
        m_discard->SetBackdrop(Assets::NoDiscard());
        // An empty pile is announced as 0 plus the taken-empty marker; otherwise the new top is
        // sent.
        SendDiscard(name, QStringLiteral("0") + GameLine::PileTakenEmpty());
    } else {
        m_discard->SetBackdrop(Assets::Card(Discards.last()));
        SendDiscard(name, GameLine::PileTaken(Discards.last()));
    }
    m_hand->Sort(false);
    HostMsg(0)->setText(kYourTurn);
}
