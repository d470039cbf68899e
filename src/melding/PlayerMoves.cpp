/*
 * Carries out the local player's turn on state shared through znkGlobals and the table. Clicks on
 * the hand, books, pile and Draw button lead to MeldOnto, StartPickUp, CancelPickUp and
 * DiscardCard, which check the rules, refuse with a prompt and a beep, then move the cards and
 * send the move. A pick-up runs in steps: StartPickUp sets PlayDiscard and greys the top, MeldOnto
 * lays the cards with it, and then the host finishes in CompleteHostPickUp while a client asks the
 * host. The Draw button being shown marks a turn that has not yet drawn.
 */
#include "melding/PlayerMoves.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "assets/Assets.h"
#include "melding/BookRules.h"
#include "melding/BookTable.h"
#include "melding/HandSelection.h"
#include "melding/MeldCheck.h"
#include "melding/MeldEstimate.h"
#include "melding/MeldTable.h"
#include "melding/PileRule.h"
#include "protocol/GameLine.h"
#include "shell/MenuItem.h"
#include "shell/PlayerName.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BevelButton.h"
#include "widgets/BookCanvas.h"
#include "widgets/CanvasControl.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RectangleControl.h"
#include "widgets/ScrollField.h"

// The local player's meld onto a book of its own row: every rule is checked before a card
// moves, then the meld is laid, made known, and may complete a pick-up of the pile, take up
// the foot or go out.

namespace {

const QColor kOwnTurn(0xFF, 0xFF, 0xCC);
const QColor kMeldReachable(0xCC, 0xFF, 0xCC);
const QString kYourTurn = QStringLiteral("[ Your Turn ]");

// The top card greyed while a pick-up waits for its book: its white shows light grey, and
// the off-white and the colours of the face darken with it.
QPixmap Greyed(const QPixmap& card)
{
    QImage base(card.size(), QImage::Format_ARGB32_Premultiplied);
    base.fill(QColor(0xCC, 0xCC, 0xCC));
    QPainter p(&base);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.drawPixmap(0, 0, card);
    p.end();
    return QPixmap::fromImage(base);
}

} // namespace

PlayerMoves::PlayerMoves(MeldTable& table, BookTable& books) : m_table(table), m_books(books)
{
}

void PlayerMoves::Refuse(const QString& text)
{
    m_table.HostMsg(0)->setText(text);
    Platform::Get().Beep();
}

void PlayerMoves::RefreshRounds()
{
    znkGlobals::Options.RefreshRounds();
}

// Shown and enabled means the turn has not yet drawn or taken the pile; DiscardCard requires the
// button hidden.
bool PlayerMoves::DrawOffered() const
{
    return !m_table.Draw()->isHidden() && m_table.Draw()->isEnabled();
}

int32_t PlayerMoves::OwnRowPoints() const
{
    int32_t points = 0;
    for (int slot = 0; slot < BookRules::Slots; ++slot)
        points += m_table.Books(slot)->Points;
    return points;
}

void PlayerMoves::TakeBackOwnRow()
{
    using namespace znkGlobals;
    const QString name = m_table.PlayerName(0)->text();
    // Each non-empty slot is emptied into the hand and announced on its own, carrying name|slot
    // such as "name|3".
    for (int slot = 0; slot < BookRules::Slots; ++slot) {
        BookCanvas* book = m_table.Books(slot);
        if (book->Cards.isEmpty())
            continue;
        for (const int32_t card : book->Cards)
            m_table.Hand()->Add(card);
        m_books.ResetBook(book);
        m_table.Hand()->Sort(true);
        const QString data = name + u'|' + QString::number(slot);
        if (isHost) {
            if (Partners)
                m_table.Foot(0)->Penalty = true;
            SendNoBook(name, data);
        } else {
            m_table.ClientSend(GameLine::Head::NoBo + data);
        }
    }
}

void PlayerMoves::TakeUpOwnFoot()
{
    using namespace znkGlobals;
    FootCanvas* foot = m_table.Foot(0);
    // Whatever its length, every card of the stored foot reaches the hand.
    const GameLine::Cards cards = m_table.StoredFootCards(foot->FootCards);
    if (!cards.isEmpty())
        PlaySnd(Assets::Dealfx());
    for (const int32_t card : cards)
        m_table.Hand()->Add(card);
    // The foot is emptied and disabled after its cards move; a disabled foot is one of the
    // conditions MeldOnto checks before going out.
    foot->FootCards.clear();
    foot->FootPoints = 0;
    m_table.Hand()->Sort(true);
    foot->Enabled = false;
    foot->Update();
    SendNoFoot(m_table.PlayerName(0)->text());
}

void PlayerMoves::GoOutNow()
{
    using namespace znkGlobals;
    const QString name = m_table.PlayerName(0)->text();
    m_table.BlowHorn()->stop();
    // The host sends a discard carrying only the out marker, then the scores; a client sends GoOut
    // and ends the round locally.
    if (isHost) {
        SendDiscard(name, GameLine::PileOut());
        m_table.SendScores(name);
        return;
    }
    m_table.ClientSend(GameLine::GoOut());
    RoundOn = false;
    PlaySnd(Assets::Outfx());
    m_table.ShowOut(TurnIdx);
    m_table.Chat()->Add(QStringLiteral("*You went out!"));
}

bool PlayerMoves::Books_MouseDown(int book, int, int)
{
    // The list is exactly the selected cards, so SelectOnly leaves the selection as it is.
    QVector<int32_t> cards;
    for (const CardID& card : m_table.Hand()->Cards) {
        if (card.Selected)
            cards.append(card.Value);
    }
    return !MeldOnto(book, cards);
}

bool PlayerMoves::SelectOnly(const QVector<int32_t>& cards)
{
    HandCanvas* hand = m_table.Hand();
    QVector<int32_t> wanted = cards;
    QVector<bool> keep(hand->Cards.size(), false);
    // A copy already selected is taken before another of the same value.
    for (const bool selectedFirst : {true, false}) {
        for (int i = 0; i < hand->Cards.size(); ++i) {
            const CardID& card = hand->Cards[i];
            if (keep[i] || card.Selected != selectedFirst)
                continue;
            // indexOf finds one copy and removeAt drops it, so a wanted {5,5} needs two cards of
            // value 5 in the hand.
            const int k = int(wanted.indexOf(card.Value));
            if (k >= 0) {
                keep[i] = true;
                wanted.removeAt(k);
            }
        }
    }
    // A missing card returns before any selection changes, so the hand is left as the caller found
    // it.
    if (!wanted.isEmpty())
        return false;
    for (int i = 0; i < hand->Cards.size(); ++i)
        hand->SetSelected(i, keep[i]);
    return true;
}

bool PlayerMoves::MeldOnto(int book, const QVector<int32_t>& cards)
{
    using namespace znkGlobals;
    HandCanvas* hand = m_table.Hand();
    if (!SelectOnly(cards))
        return false;
    const int32_t top = Discards.isEmpty() ? 0 : Discards.last();
    // The move is built from the hand's selection counters: the selected naturals, their rank and
    // the selected wilds.
    MeldCheck::Move move{book, hand->Count, hand->Group, hand->Wild};
    // During a pick-up the top card counts as one more natural and its rank becomes the move's
    // rank, though it is still on the pile.
    if (PlayDiscard) {
        ++move.naturals;
        move.rank = RankIndex(top);
    }
    // An empty move, a book outside the row, or no round or turn refuses silently, without prompt
    // or beep.
    if (move.naturals + move.wild == 0 || book < 0 || book >= BookRules::Slots || !RoundOn || WhoTurn.isEmpty())
        return false;
    const QString name = m_table.PlayerName(0)->text();
    if (!PlayerName::Same(WhoTurn, name)) {
        Refuse(QStringLiteral("[ Please wait your Turn ]"));
        return false;
    }
    if (!m_table.Draw()->isHidden() && !m_table.Draw()->isEnabled()) {
        Platform::Get().Beep();
        return false;
    }

    const QVector<MeldCheck::Book> row = m_books.SideBooks(0);
    // The first check weighs the move's counts; the second, only if that passes, weighs the actual
    // values.
    QString refusal = MeldCheck::Refusal(move, row[book]);
    // Naturals of two ranks, which a click cannot select, never match.
    if (refusal.isEmpty()) {
        QVector<int32_t> withTop = cards;
        if (PlayDiscard)
            withTop.append(top);
        refusal = MeldCheck::Refusal(book, withTop, row[book]);
    }
    if (!refusal.isEmpty()) {
        Refuse(refusal);
        return false;
    }
    // Before the side's initial meld, a meld is allowed only once MeldReachable has been set by
    // GoGreen.
    if (!m_table.InitialMeldMade() && !MeldReachable) {
        Refuse(QStringLiteral("[ ") + QString::number(m_table.RoundMinimum()) + QStringLiteral(" points needed for initial meld ]"));
        return false;
    }
    // A pick-up is an initial meld of its own: the roll-back below never applies to it.
    const bool drawOffered = DrawOffered();
    if (PlayDiscard) {
        m_table.SetInitialMeldMade(true);
        RefreshRounds();
    } else if (drawOffered && move.rank > 0 && move.rank == RankIndex(top)) {
        Refuse(QStringLiteral("[ Play with Discard or Draw ]"));
        return false;
    }

    // The last cards.
    const int left = int(hand->Cards.size()) - hand->Count - hand->Wild;
    int32_t lastRank = 0;
    // Only when one card stays is its rank passed to LookAhead; otherwise lastRank stays 0.
    if (left == 1) {
        for (const CardID& card : hand->Cards) {
            if (!card.Selected) {
                lastRank = RankIndex(card.Value);
                break;
            }
        }
    }
    FootCanvas* ownFoot = m_table.Foot(0);
    if (!m_table.InitialMeldMade() && MeldCheck::MinimumBinds(false, left, ownFoot->Enabled)) {
        // The side is the row's points plus every card still in the hand, selected or not; if even
        // that misses the minimum the whole row returns to the hand.
        int32_t side = OwnRowPoints();
        for (const CardID& card : hand->Cards)
            side += CardPoints(card.Value);
        if (!MeldCheck::Reaches(side, m_table.RoundMinimum())) {
            TakeBackOwnRow();
            hand->Update();
            Refuse(QStringLiteral("[ ") + QString::number(m_table.RoundMinimum()) + QStringLiteral(" Points needed to Play ]"));
            return false;
        }
        m_table.SetInitialMeldMade(true);
        RefreshRounds();
    }
    // booksAfter asks whether the row after this move, with the last card's rank, meets the
    // option's black and red book counts.
    const bool booksAfter = MeldCheck::GoesOut(MeldCheck::LookAhead(row, move, lastRank), Options.BlackBooks(),
                                               Options.RedBooks());
    if (!MeldCheck::MayPlayDown(left, ownFoot->Enabled, booksAfter, PlayDiscard || drawOffered)) {
        Refuse(QStringLiteral("[ Discard required until red && black Books ]"));
        return false;
    }
    // Waiting for the partner's foot is the local player's own choice; the host does not ask it.
    if (left < 2 && !ownFoot->Enabled && booksAfter) {
        const MenuItem* required = m_table.FootPref(0);
        if (m_table.HostMsg(1)->text().left(4) == QStringLiteral("Team") && m_table.Foot(1)->Enabled && required
            && required->Checked()) {
            Refuse(QStringLiteral("[ Partner Foot required to go out ]"));
            return false;
        }
    }

    // Lay the meld.
    BookCanvas* target = m_table.Books(book);
    // Recorded before the cards are added, so the glass sound plays only on the move that brings
    // the book to BookRecord::Complete.
    const bool wasComplete = target->Cards.size() >= BookRecord::Complete;
    // Starts from the row before the meld and adds each laid card, giving the total compared
    // below.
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
    // The line drops GameLine::Book's Head::Book prefix, so a client can send it under either head
    // and the host passes it to SendBook.
    const QString line = GameLine::Book(name, book, laid).mid(GameLine::Head::Book.size());

    // Make it known.
    if (!isHost) {
        // A client's pick-up is only asked of the host; PileAsked then blocks pile clicks,
        // TakePile and DiscardCard.
        if (PlayDiscard) {
            PlayDiscard = false;
            m_table.Draw()->hide();
            m_table.Draw()->setEnabled(false);
            m_table.HostMsg(0)->setText(QStringLiteral("[ Drawing Discards... ]"));
            PileAsked = true;
            m_table.ClientSend(GameLine::Head::Deal + QStringLiteral("Discards|") + line);
            return true;
        }
        m_table.ClientSend(GameLine::Head::Book + line);
        if (hand->Cards.size() <= 1 && drawOffered)
            m_table.DrawTwo();
    } else {
        SendBook(name, line);
        // The host finishes its own pick-up right after announcing the book, and returns before
        // the checks below.
        if (PlayDiscard) {
            CompleteHostPickUp();
            return true;
        }
        if (drawOffered) {
            if (hand->Cards.size() <= 1)
                m_table.DrawTwo();
        } else if (hand->Cards.isEmpty() && ownFoot->Enabled) {
            TakeUpOwnFoot();
        }
    }
    // Going out needs the foot already taken, an empty hand and the draw no longer offered.
    if (!ownFoot->Enabled && hand->Cards.isEmpty() && m_table.Draw()->isHidden()) {
        GoOutNow();
        return true;
    }

    if (m_table.InitialMeldMade()) {
        m_table.HostMsg(0)->setText(kYourTurn);
    } else if (!MeldCheck::Reaches(points, m_table.RoundMinimum())) {
        m_table.HostMsg(0)->setText(QStringLiteral("[ ") + QString::number(m_table.RoundMinimum() - points) + QStringLiteral(" Points needed to Play ]"));
    } else {
        // Reaching the minimum by this meld marks it made, clears MeldReachable and sets the turn
        // marker back to kOwnTurn.
        m_table.SetInitialMeldMade(true);
        RefreshRounds();
        MeldReachable = false;
        m_table.TurnColor(0)->SetFillColor(kOwnTurn);
        m_table.TurnColor(0)->repaint();
        m_table.HostMsg(0)->setText(kYourTurn);
    }
    // QTimer::start on a running timer restarts it, so each meld gives the horn's countdown its
    // full interval again.
    if (m_table.BlowHorn()->isActive())
        m_table.BlowHorn()->start();
    return true;
}

void PlayerMoves::CompleteHostPickUp()
{
    using namespace znkGlobals;
    const QString name = m_table.PlayerName(0)->text();
    PlayDiscard = false;
    m_table.Draw()->hide();
    m_table.Draw()->setEnabled(false);
    // The top card was already laid on the book by MeldOnto, so it leaves the pile before the
    // extra cards are counted from what lies under it.
    Discards.removeLast();
    // takeLast takes the extra cards newest first, as they lay under the top.
    int k = PileRule::Extra(znkGlobals::Options.Discards(), int(Discards.size()));
    PlaySnd(Assets::Dealfx());
    // An empty pile ends the taking, whatever the count.
    for (; k > 0 && !Discards.isEmpty(); --k)
        m_table.Hand()->Add(Discards.takeLast());
    PileJustTaken = true;
    if (Discards.isEmpty()) {
        m_table.Discard()->SetBackdrop(Assets::NoDiscard());
        SendDiscard(name, QStringLiteral("0") + GameLine::PileTakenEmpty());
    } else {
        m_table.Discard()->SetBackdrop(Assets::Card(Discards.last()));
        SendDiscard(name, GameLine::PileTaken(Discards.last()));
    }
    m_table.Hand()->Sort(false);
    m_table.HostMsg(0)->setText(kYourTurn);
}

// The discard pile: starting or cancelling a pick-up before drawing, discarding after, and
// the pile's count and pick-up frame.

bool PlayerMoves::Discard_MouseDown(int, int)
{
    using namespace znkGlobals;
    if (!RoundOn || (!m_table.Draw()->isHidden() && !m_table.Draw()->isEnabled()) || WhoTurn.isEmpty() || PileAsked)
        return true;
    const QString name = m_table.PlayerName(0)->text();
    if (!PlayerName::Same(name, WhoTurn)) {
        Refuse(QStringLiteral("[ Please wait your Turn ]"));
        return true;
    }
    HandCanvas* hand = m_table.Hand();
    // The same click cancels a pending pick-up, starts one while the draw is still offered, and
    // otherwise discards the single selected card.
    if (PlayDiscard) {
        CancelPickUp();
        return true;
    }
    if (!m_table.Draw()->isHidden()) {
        StartPickUp();
        return true;
    }

    const int selected = hand->Count + hand->Wild;
    if (selected == 0)
        return true;
    if (selected > 1) {
        Refuse(QStringLiteral("[ Discard 1 card only ]"));
        return true;
    }
    for (const CardID& card : hand->Cards) {
        if (card.Selected) {
            DiscardCard(card.Value);
            break;
        }
    }
    return true;
}

void PlayerMoves::CancelPickUp()
{
    using namespace znkGlobals;
    // The top card's face is restored, and Draw returns only if it is still enabled.
    m_table.Discard()->SetBackdrop(Assets::Card(Discards.isEmpty() ? 0 : Discards.last()));
    PlayDiscard = false;
    if (m_table.Draw()->isEnabled())
        m_table.Draw()->show();
}

bool PlayerMoves::StartPickUp()
{
    using namespace znkGlobals;
    const int32_t top = Discards.isEmpty() ? 0 : Discards.last();
    HandCanvas* hand = m_table.Hand();
    // The selected naturals must share the top's rank and number at least two; wild cards alone do
    // not qualify.
    if (RankIndex(top) != hand->Group || hand->Count < 2) {
        Refuse(QStringLiteral("[ Select 2 matching cards in Hand to Play top Discard ]"));
        return false;
    }
    if (!m_table.InitialMeldMade()) {
        // Before the initial meld, the row, the top and the selected cards must together reach the
        // minimum.
        int32_t total = OwnRowPoints() + CardPoints(top);
        for (const CardID& card : hand->Cards) {
            if (card.Selected)
                total += CardPoints(card.Value);
        }
        if (!MeldCheck::Reaches(total, m_table.RoundMinimum())) {
            Refuse(QStringLiteral("[ ") + QString::number(m_table.RoundMinimum() - total) +
                   QStringLiteral(" Points needed to Play top Discard ]"));
            return false;
        }
    }
    PlayDiscard = true;
    m_table.Draw()->hide();
    // The greyed pixmap is kept in m_greyTop because SetBackdrop receives a pointer to it, which
    // must stay valid while it is shown.
    m_greyTop = Assets::Card(top) ? Greyed(*Assets::Card(top)) : QPixmap();
    m_table.Discard()->SetBackdrop(m_greyTop.isNull() ? nullptr : &m_greyTop);
    return true;
}

bool PlayerMoves::TakePile(int book, const QVector<int32_t>& cards)
{
    using namespace znkGlobals;
    // Only on the own turn while the pile is offered.
    if (!RoundOn || WhoTurn.isEmpty() || !PlayerName::Same(WhoTurn, m_table.PlayerName(0)->text()) || !DrawOffered() || PileAsked
        || PlayDiscard || Discards.isEmpty() || !SelectOnly(cards))
        return false;
    // Naturals of another rank, which a click cannot select beside the top's, never match it.
    for (const int32_t card : cards) {
        if (!IsWild(card) && RankIndex(card) != RankIndex(Discards.last())) {
            Refuse(QStringLiteral("[ Select 2 matching cards in Hand to Play top Discard ]"));
            return false;
        }
    }
    // StartPickUp sets PlayDiscard, which makes MeldOnto count and lay the top card with the
    // selected ones.
    if (!StartPickUp())
        return false;
    if (MeldOnto(book, cards))
        return true;
    // Refused on the book: the pile stays offered, as before the move.
    CancelPickUp();
    return false;
}

bool PlayerMoves::DiscardCard(int32_t card)
{
    using namespace znkGlobals;
    const QString name = m_table.PlayerName(0)->text();
    // Only on the own turn, after the draw, with no pick-up waiting.
    if (!RoundOn || WhoTurn.isEmpty() || !PlayerName::Same(WhoTurn, name) || !m_table.Draw()->isHidden() || PileAsked || PlayDiscard)
        return false;
    HandCanvas* hand = m_table.Hand();
    int at = -1;
    for (int i = 0; i < hand->Cards.size(); ++i) {
        // Picks the last selected copy of the value, else the first copy: three 5s with only the
        // third selected give 2.
        if (hand->Cards[i].Value == card && (at < 0 || hand->Cards[i].Selected))
            at = i;
    }
    if (at < 0)
        return false;

    m_table.HostMsg(0)->setText(QString());
    FootCanvas* ownFoot = m_table.Foot(0);
    const bool goesOut = MeldCheck::DiscardGoesOut(int32_t(hand->Cards.size()), ownFoot->Enabled);
    if (!MeldCheck::MayDiscard(int32_t(hand->Cards.size()), ownFoot->Enabled, m_books.HasRedBlack(name))) {
        Refuse(QStringLiteral("[ Play last card to go out! ]"));
        return false;
    }
    // The minimum is weighed on the hand as it will be after this discard, one card fewer.
    if (!m_table.InitialMeldMade() && MeldCheck::MinimumBinds(true, int32_t(hand->Cards.size()) - 1, ownFoot->Enabled)) {
        if (MeldCheck::FallsShort(OwnRowPoints(), m_table.RoundMinimum())) {
            TakeBackOwnRow();
            hand->Update();
            Refuse(QStringLiteral("[ ") + QString::number(m_table.RoundMinimum()) + QStringLiteral(" Points needed to Play ]"));
            return false;
        }
    }

    // Clearing WhoTurn first makes every later move of this player fail the turn check until the
    // next turn is named.
    WhoTurn.clear();
    // Exactly this card leaves the hand, whatever else was selected.
    for (int i = 0; i < hand->Cards.size(); ++i)
        hand->SetSelected(i, i == at);
    QString text = QString::number(card);
    PlaySnd(Assets::Discardfx());
    m_table.Discard()->SetBackdrop(Assets::Card(card));
    // Only the host keeps the pile's cards; a client keeps just a count, which Discard_Paint and
    // CanMeld use.
    if (isHost)
        Discards.append(card);
    else
        ++DisCount;
    hand->Remove();
    hand->Sort(true);
    m_table.BlowHorn()->stop();
    if (goesOut)
        text += GameLine::PileOut();

    if (!isHost) {
        if (text.contains(GameLine::PileOut())) {
            RoundOn = false;
            PlaySnd(Assets::Outfx());
            m_table.ShowOut(TurnIdx);
            m_table.Chat()->Add(QStringLiteral("*You went out!"));
        }
        m_table.ClientSend(GameLine::Head::DisC + text);
        return true;
    }
    SendDiscard(name, text);
    if (text.contains(GameLine::PileOut())) {
        m_table.SendScores(name);
        return true;
    }
    // When the discard empties the host's hand with its foot still waiting, the foot is taken up
    // before the turn passes.
    if (ownFoot->Enabled && hand->Cards.isEmpty())
        TakeUpOwnFoot();
    m_table.ChangeTurn();
    return true;
}

void PlayerMoves::Discard_Paint(QPainter& g)
{
    using namespace znkGlobals;
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPointSize(9);
    g.setFont(font);
    g.setPen(QColor(0x64, 0x64, 0x64));
    const int count = isHost ? int(Discards.size()) : DisCount;
    if (count > 0)
        g.drawText(2, m_table.Discard()->height() - 2, QString::number(count));
    // The red frame marks a fresh pick-up for one paint only.
    if (PileJustTaken) {
        PileJustTaken = false;
        g.setPen(QColor(0xFF, 0x00, 0x00));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(0.5, 0.5, m_table.Discard()->width() - 1, m_table.Discard()->height() - 1), 2.5, 2.5);
    }
}

void PlayerMoves::Draw_Action()
{
    if (m_table.BlowHorn()->isActive())
        m_table.BlowHorn()->start();
    m_table.DrawTwo();
}

// A press on the hand: the turn prompt again, then the selection.

bool PlayerMoves::Hand_MouseDown(int x, int)
{
    using namespace znkGlobals;
    HandCanvas* hand = m_table.Hand();
    const int n = int(hand->Cards.size());
    const int first = m_table.HandScroll() ? m_table.HandScroll()->value() : 0;
    // Presses with no round, an empty hand or beyond the cards are ignored.
    if (!RoundOn || n == 0 || x > HandRecord::Strip * (n - first) + 56)
        return true;

    const bool drawOffered = !m_table.Draw()->isHidden() && m_table.Draw()->isEnabled();
    if (TurnIdx != 0) {
        // Between a discard and the next turn nobody is named.
        if (!WhoTurn.isEmpty())
            m_table.HostMsg(0)->setText(QStringLiteral("[ ") + WhoTurn + QStringLiteral("'s Turn ]"));
    } else if (!WhoTurn.isEmpty() && PlayerName::Same(WhoTurn, m_table.PlayerName(0)->text())) {
        m_table.HostMsg(0)->setText(drawOffered ? QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]")
                                                : QStringLiteral("[ Your Turn ]"));
    }

    // HandSelection decides the press from the pick-up flag, the meld state, the minimum, the
    // row's points, the top card and the Threes choice.
    HandSelection::Table t;
    t.pickUpPending = PlayDiscard;
    t.canPlay = m_table.InitialMeldMade();
    t.ptp = m_table.RoundMinimum();
    for (int slot = 0; slot < 12; ++slot)
        t.rowPoints += m_table.Books(slot)->Points;
    t.top = Discards.isEmpty() ? 0 : Discards.last();
    t.threesPlay = znkGlobals::Options.ThreesPlay();
    // The strip under x, counted from the first card shown and capped at the last card.
    const int index = std::min(x / HandRecord::Strip + first, n - 1);
    if (HandSelection::Press(*hand, index, t) == HandSelection::Outcome::PickUpWithdrawn) {
        // A withdrawn pick-up restores the top card from TheDeck, with no backdrop when the top is
        // 0 or outside the deck.
        m_table.Discard()->SetBackdrop(t.top > 0 && t.top < TheDeck.size() ? TheDeck[t.top] : nullptr);
        PlayDiscard = false;
        if (m_table.Draw()->isEnabled())
            m_table.Draw()->show();
    }
    hand->Update();
    return false;
}

// The initial meld: whether the local hand can reach the round's minimum, and whether the
// local side has made it already.

bool PlayerMoves::CanMeld(bool withDiscard)
{
    using namespace znkGlobals;
    if (m_table.InitialMeldMade())
        return true;
    MeldEstimate::Table t;
    for (const CardID& card : m_table.Hand()->Cards)
        t.hand.append(card.Value);
    t.ptp = m_table.RoundMinimum();
    t.threesChoice = znkGlobals::Options.Threes();
    t.discardsChoice = znkGlobals::Options.Discards();
    t.wildChoice = znkGlobals::Options.WildBook();
    t.withDiscard = withDiscard;
    t.pile = isHost ? int32_t(Discards.size()) : DisCount;
    t.top = Discards.isEmpty() ? 0 : Discards.last();
    // GoGreen always returns true, so the result is Reaches alone, and the marker turns green only
    // when the estimate reaches.
    return MeldEstimate::Reaches(t) && GoGreen();
}

bool PlayerMoves::GoGreen()
{
    znkGlobals::MeldReachable = true;
    RectangleControl* marker = m_table.TurnColor(0);
    marker->SetFillColor(kMeldReachable);
    marker->repaint();
    return true;
}

void PlayerMoves::CheckMeld()
{
    using znkGlobals::Options;
    // Any non-empty book of the row marks the initial meld made and repaints the Rounds row.
    for (int slot = 0; slot < 12; ++slot) {
        if (m_table.Books(slot)->Cards.isEmpty())
            continue;
        m_table.SetInitialMeldMade(true);
        // The Rounds row shows the minimum in the colour of a side that has melded.
        Options.RefreshRounds();
    }
}
