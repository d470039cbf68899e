#include "protocol/cSocket.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include "widgets/LineControl.h"
#include "assets/Assets.h"
#include "widgets/CanvasControl.h"
#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"
#include "protocol/LineFields.h"
#include "protocol/ServerTable.h"
#include "protocol/cServer.h"
#include "protocol/pSocket.h"
#include "shell/AppMenus.h"
#include "shell/AppVersion.h"
#include "shell/StaticText.h"
#include "shell/TableHooks.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/PlayerText.h"

using namespace znkGlobals;

namespace {

// A letter from "B" on speaks the current protocol; no letter never does.
bool Current(const QString& letter)
{
    return !letter.isEmpty() && letter[0].unicode() >= 66;
}

void ChatLine(const QString& text)
{
    if (Table)
        Table->ChatAdd(text);
}

// An older peer gets accented letters as plain ones; a letter without one never reaches it.
bool ReachesOlderPeer(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 192 && !LineCodec::AsciiEquivalent(c.unicode()))
            return false;
    }
    return true;
}

bool StrikeShown(ServerTable* table, int seat)
{
    const LineControl* line = table->Strike(seat);
    return line && !line->isHidden();
}

} // namespace

cSocket::cSocket(qintptr descriptor, cServer* server)
    : PlixSocket(descriptor, server), m_server(server), m_chat(server->ChatTerms), m_hellos(server->HelloTerms)
{
    m_remote = Address();
    PlayerIP = m_remote;
    connect(this, &PlixSocket::CmdReceived, this, &cSocket::Event_CmdReceived);
    connect(this, &PlixSocket::Disconnected, this, &cSocket::Event_Disconnected);
    connect(this, &PlixSocket::ZNKConnected, this, &cSocket::Event_ZNKConnected);
    connect(this, &PlixSocket::ErrReceived, this, &cSocket::Event_ErrReceived);
    connect(this, &PlixSocket::ErrFlood, this, &cSocket::Event_ErrFlood);
}

cSocket::~cSocket() = default;

void cSocket::Arrived(quint64 doorId, qint64 takenMs, bool own, const QHostAddress& from, const QByteArray& early)
{
    m_doorId = doorId;
    m_takenMs = takenMs;
    m_local = own;
    m_spoke = !own;
    // The address the door judged, which a connection reset meanwhile no longer reports.
    if (!from.isNull()) {
        m_remote = DottedAddress(from);
        PlayerIP = m_remote;
    }
    Prefill(early);
}

void cSocket::Event_ZNKConnected()
{
    const QString remote = RemoteAddress().isEmpty() ? m_remote : RemoteAddress();
    if (!m_server->IsListening()) {
        m_server->Forget(this);
        Close();
        deleteLater();
        return;
    }
    if (!UserName.isEmpty()) {
        Disconnect();
        return;
    }
    // Our own links are never banned: a flood from this machine's address is somebody else's.
    if (!FromThisMachine() && !remote.isEmpty() && m_server->Banned(remote)) {
        SendKill(GameLine::ErrBanned());
        return;
    }
    if (m_server->cSocks.size() < MaxUsers) {
        // Handshakes hold no seat: without a bound, idle connections could pile up. One from
        // elsewhere holds its place since the door took it. A lobby bridge of ours takes one now
        // for the player it relays (bridges are bounded per relayed name when they are made);
        // our robots identify at once and are never refused.
        if (FromThisMachine() && m_server->BridgeOf(this) && !m_server->Waiting(this, m_server->Blocks(this))) {
            m_server->Forget(this);
            Close();
            deleteLater();
            return;
        }
        const qint64 since = m_takenMs < 0 ? 0 : m_server->NowMs() - m_takenMs;
        m_timeOut = std::make_unique<KillTimer>(this, int(std::max<qint64>(1, m_server->JoinDeadline - since)));
        return;
    }
    m_answered = true;
    m_server->PublishFull();
    SendKill(GameLine::ErrGameFull());
}

void cSocket::Event_Disconnected()
{
    m_timeOut.reset();
    // Only the connection that holds the name in the list may free its seat.
    if (!UserName.isEmpty() && m_server->cSocks.contains(this))
        m_server->Remove(UserName);
    m_server->Forget(this, m_answered);
    deleteLater();
}

void cSocket::Event_ErrReceived(const QString&)
{
    Disconnect();
}

void cSocket::Event_ErrFlood()
{
    if (!UserName.isEmpty()) {
        ChatLine(QStringLiteral("*Error: Data Flood from Player: ") + UserName);
        return;
    }
    m_server->BanFlooder(RemoteAddress().isEmpty() ? m_remote : RemoteAddress());
}

void cSocket::WriteBytes(const QByteArray& bytes)
{
    PlixSocket::WriteBytes(bytes);
    // A peer that does not read must not make the host hold its replies without end. A reader
    // leaves next to nothing here: every write has been handed to the kernel already.
    if (BytesLeftToSend() > cServer::MaxUnsent && IsConnected()) {
        QPointer<cSocket> alive(this);
        Q_EMIT ErrFlood();
        if (alive)
            Disconnect();
    }
}

void cSocket::LoseNow()
{
    Close();
    Event_Disconnected();
}

void cSocket::GiveWay()
{
    m_timeOut.reset();
    m_server->Forget(this);
    Close();
    deleteLater();
}

bool cSocket::OlderPeer() const
{
    return PlayerHash.isEmpty() ? !Current(HashType()) : !Current(PlayerHash);
}

void cSocket::Refuse(const QString& line)
{
    m_answered = line == GameLine::ErrGameFull() || line == GameLine::ErrExists();
    m_timeOut.reset();
    SendKill(line);
}

void cSocket::Event_CmdReceived(const QString& cmd, const QString& data)
{
    using K = GameLine::Kind;
    const K kind = GameLine::ReadKind(cmd);
    if (!UserName.isEmpty()) {
        PlayerCommand(kind, data);
        return;
    }
    if (!m_spoke) {
        m_spoke = true;
        m_server->Spoke(this);
    }
    const QString refusal = GameLine::ErrVersion(AppVersion::Major(), AppVersion::Minor());
    switch (kind) {
    case K::Prxy:
        // Only the host's own bridges announce a relayed player.
        if (FromThisMachine())
            Announce(data);
        else
            Refuse(refusal);
        break;
    case K::Usr2:
        FirstIdentification(data, refusal);
        break;
    case K::Usr3:
        FullIdentification(data, refusal);
        break;
    default:
        Refuse(refusal);
        break;
    }
}

void cSocket::PlayerCommand(GameLine::Kind kind, const QString& data)
{
    using K = GameLine::Kind;
    if (kind == K::Chat) {
        // Charged before it is sent on: past the allowance, no more of this player's lines are
        // taken for a while.
        Rest(m_chat.Charge(GameLine::Head::Chat.size() + data.size() + 1, LineAllowance::NowMs()));
        // Cut to what an honest entry sends, so no player makes the host send a longer line.
        if (!data.isEmpty())
            SendChat(UserName, data.left(GameLine::ChatMax));
        return;
    }
    // The gate: a move counts only from the player told it is on turn, while a round is in play.
    const int seat = SeatOf(UserName);
    const bool onTurn = RoundOn && seat >= 1 && seat == TurnIdx && SameText(WhoTurn, UserName);
    if (!onTurn) {
        if (GameOn && RoundOn && seat != TurnIdx)
            RuleBreak(QStringLiteral(" played out of turn!"));
        return;
    }
    switch (kind) {
    case K::Draw:
        DrawMove();
        break;
    case K::Deal:
        PickUpMove(data);
        break;
    case K::DisC:
        DiscardMove(data);
        break;
    case K::Book:
        BookMove(data);
        break;
    case K::NoBo:
        NoBookMove(data);
        break;
    default:
        RuleBreak(QStringLiteral(" sent an invalid command!"));
        break;
    }
}

void cSocket::RuleBreak(const QString& ending)
{
    ChatLine(QStringLiteral("*Game Error: ") + UserName + ending);
    Disconnect();
}

void cSocket::DrawMove()
{
    ServerTable* table = cServer::Window();
    FootCanvas* record = table->Foot(TurnIdx);
    if (!record->NoDraw) {
        RuleBreak(QStringLiteral(" sent an invalid command!"));
        return;
    }
    // The turn's start left two cards for this draw; an empty stock is never read.
    if (RndDeck.size() < 2)
        return;
    const int32_t c1 = DealCard();
    const int32_t c2 = DealCard();
    record->Add(c1);
    record->Add(c2);
    record->NoDraw = false;
    Send(GameLine::Deal({c1, c2}));
    table->SendHandCount(TurnIdx);
}

void cSocket::PickUpMove(const QString& data)
{
    const std::optional<GameLine::PickUpData> pick = GameLine::ReadPickUp(data);
    if (!pick)
        return;
    ServerTable* table = cServer::Window();
    const int seat = TurnIdx;
    FootCanvas* record = table->Foot(seat);
    const int slot = std::clamp(pick->slot, 0, ServerTable::RowBooks - 1);
    if (!table->JudgePickUp(seat, pick->rest, UserName)) {
        RuleBreak(QStringLiteral(" tried to play an invalid discard!"));
        return;
    }

    // The meld as checked, under the seated spelling of the name.
    const QString meld = GameLine::Book(UserName, slot, LineFields(pick->rest).Numbers(3)).mid(GameLine::Head::Book.size());
    record->Add(Discards.takeLast());
    // Checked whole above, so the book table takes every card.
    if (table->ApplyMeld(meld).refused)
        return;
    SendBook(UserName, meld);
    GameLine::Cards taken;
    for (int n = table->PickUpExtra(int(Discards.size())); n > 0 && !Discards.isEmpty(); --n) {
        taken << Discards.takeLast();
        record->Add(taken.last());
    }
    record->NoDraw = false;
    Send(GameLine::Deal(taken));
    CanvasControl* pile = table->Discard();
    znkGlobals::PileJustTaken = true;
    if (Discards.isEmpty()) {
        pile->SetBackdrop(Assets::NoDiscard());
        Send(GameLine::DisC(GameLine::PileTakenEmpty(), 0));
        SendDiscard(UserName, GameLine::PileTakenEmpty());
    } else {
        const int32_t top = Discards.last();
        pile->SetBackdrop(Assets::Card(top));
        Send(GameLine::DisC(GameLine::PileTaken(top), int32_t(Discards.size())));
        SendDiscard(UserName, GameLine::PileTaken(top));
    }
    table->NoUndo(seat);
}

void cSocket::DiscardMove(const QString& data)
{
    ServerTable* table = cServer::Window();
    FootCanvas* record = table->Foot(TurnIdx);
    const GameLine::DiscardData line = GameLine::ReadDiscard(data);
    if (line.out && !table->HasRedBlack(UserName)) {
        SendKill(GameLine::ErrBooksToGoOut(AppMenus::Choice(AppMenus::BlackOption()), AppMenus::Choice(AppMenus::RedOption())));
        return;
    }
    const MoveVerdict::Discard verdict = table->JudgeDiscard(TurnIdx, data);
    switch (verdict.verdict) {
    case MoveVerdict::Verdict::ShortMeld:
        RuleBreak(QStringLiteral(" tried to meld a card that doesn't play!"));
        return;
    case MoveVerdict::Verdict::BeforeDraw:
        RuleBreak(QStringLiteral(" tried to discard before draw!"));
        return;
    case MoveVerdict::Verdict::Invalid:
    case MoveVerdict::Verdict::LastCard:
        RuleBreak(QStringLiteral(" sent an invalid discard!"));
        return;
    case MoveVerdict::Verdict::TooEarly:
        RuleBreak(QStringLiteral(" tried to go out too early!"));
        return;
    case MoveVerdict::Verdict::Discard:
    case MoveVerdict::Verdict::DiscardOut: {
        const int32_t card = record->Cards[verdict.index];
        record->Remove(verdict.index);
        Discards.append(card);
        PlaySnd(Assets::Discardfx());
        table->Discard()->SetBackdrop(Assets::Card(card));
        SendDiscard(UserName, QString::number(card));
        break;
    }
    case MoveVerdict::Verdict::Out:
        break;
    }
    if (verdict.verdict == MoveVerdict::Verdict::Discard) {
        HandOverFoot();
        table->ChangeTurn();
        return;
    }
    SendDiscard(UserName, GameLine::PileOut());
    table->SendScores(UserName);
}

void cSocket::HandOverFoot()
{
    ServerTable* table = cServer::Window();
    FootCanvas* record = table->Foot(TurnIdx);
    if (!record->Enabled || !record->Cards.isEmpty())
        return;
    table->DealFoot();
    SendNoFoot(UserName);
}

void cSocket::Announce(const QString& data)
{
    const GameLine::ProxyData proxy = GameLine::ReadPrxy(data);
    SeedLink(proxy.stamp);
    PlayerHash = proxy.letter;
    // Our own bridge is the one whose end of this connection is the peer's.
    if (const pSocket* bridge = m_server->BridgeOf(this); bridge && !bridge->PlayerIP.isEmpty())
        PlayerIP = bridge->PlayerIP;
}

void cSocket::FirstIdentification(const QString& data, const QString& versionRefusal)
{
    if (!Current(HashType()) && AppMenus::Choice(AppMenus::WildOption()) > 0) {
        Refuse(versionRefusal);
        return;
    }
    const QString& name = data;
    const bool identifiesNext = !OlderPeer();
    if (!NameAccepted(name, identifiesNext))
        return;
    if (identifiesNext) {
        // A copy says its hello once, or again on a link that stalls; one that keeps saying it
        // past the allowance is closed unanswered, as at its deadline. Resting, it would keep
        // its socket's read buffer while its lines piled up there.
        if (m_hellos.Charge(1, LineAllowance::NowMs()) > 0) {
            m_timeOut.reset();
            Disconnect();
            return;
        }
        // One fresh deadline for the "|Usr3|": a peer that keeps repeating "|Usr2|" must not
        // hold the connection open for ever.
        if (m_timeOut && !m_deadlineRestarted) {
            m_deadlineRestarted = true;
            m_timeOut->Reset(m_server->JoinDeadline);
        }
        Send(GameLine::Chat(GameLine::Connected()));
        m_server->Answered(this);
        return;
    }
    Join(name, true);
}

void cSocket::FullIdentification(const QString& data, const QString& versionRefusal)
{
    const std::optional<GameLine::Identity> id = GameLine::ReadUsr3(data);
    if (!id) {
        Refuse(versionRefusal);
        return;
    }
    // Before any refusal, so a refused identification still seeds the link.
    if (!Seeded())
        SeedLink(id->stamp);
    Vers = id->version;
    if (!HostPassword.isEmpty() && (!id->password || !SameText(*id->password, HostPassword))) {
        Refuse(GameLine::ErrPrivate());
        return;
    }
    if (!NameAccepted(id->name, false))
        return;
    Join(id->name, false);
}

bool cSocket::MayTakeBack(int seat) const
{
    // A kept seat, and the cards on it, go back only to where its player was.
    return seat > 0 && cServer::Window()->Foot(seat)->uName.isEmpty() && !m_server->HeldFor[size_t(seat)].isEmpty()
        && m_server->HeldFor[size_t(seat)] == PlayerIP;
}

bool cSocket::NameAccepted(const QString& name, bool hello)
{
    QString plain = name.toLower();
    plain.remove(u' ');
    // A relayed player is judged by the address the lobby reported, not by its loopback bridge.
    const QString remote = !PlayerIP.isEmpty() ? PlayerIP : RemoteAddress().isEmpty() ? m_remote : RemoteAddress();
    if (plain.contains(QLatin1String("autoplayer")) && !PrivateIP(remote)) {
        Refuse(GameLine::ErrInvalidName());
        return false;
    }
    if (!GoodName(name) || (OlderPeer() && !ReachesOlderPeer(name))) {
        Refuse(GameLine::ErrInvalidName());
        return false;
    }
    // A player joining again at once can come before the loss of its last connection is seen:
    // a seat whose connection is gone is lost now, and kept for the player as any lost seat.
    if (cSocket* last = m_server->Get(name); last && last != this && last->PeerGone())
        last->LoseNow();
    if (hello) {
        // The hello leaves before our letter is known, so it carries the name in plain ASCII;
        // a seat kept here under the full name lets it on to the identification, which decides.
        for (int k = 1; k < int(PlayerList.size()); ++k) {
            if (MayTakeBack(k) && SameText(GameLine::AsciiName(PlayerList[size_t(k)]), name))
                return true;
        }
    }
    const int k = SeatOf(name);
    if (k >= 0) {
        if (!MayTakeBack(k)) {
            Refuse(GameLine::ErrExists());
            return false;
        }
        // A seat kept for this player, who comes back.
        return true;
    }
    if (PlayerCount() >= MaxPlayers + 1 || (AppMenus::Choice(AppMenus::JoinOption()) == 0 && GameOn)) {
        Refuse(GameLine::ErrGameFull());
        return false;
    }
    return true;
}

void cSocket::Join(const QString& typed, bool oneStep)
{
    ServerTable* table = cServer::Window();
    m_timeOut.reset();
    // A returning player keeps the spelling its seat was taken under.
    const int kept = SeatOf(typed);
    const QString name = kept >= 0 ? PlayerList[size_t(kept)] : typed;
    UserName = name;
    m_server->Joined(this);

    if (oneStep)
        Send(GameLine::Chat(GameLine::Connected()));
    Send(GameLine::Chat(GameLine::Welcome(GetVersion())));
    std::array<QString, 5> choices;
    for (int row = 0; row < 5; ++row)
        choices[size_t(row)] = Options.Cell(row, 0);
    Send(GameLine::Pref(choices, RoundIdx, table->RoundMinimum()));
    Send(GameLine::RBWP(AppMenus::Choice(AppMenus::BlackOption()), AppMenus::Choice(AppMenus::RedOption()), AppMenus::Choice(AppMenus::WildOption()), Partners));

    AddPlayer(name);
    const int seat = SeatOf(name);
    if (seat < 0) {
        Disconnect();
        return;
    }
    Replay(seat);

    if (Scores.contains(name)) {
        const QString score = GameLine::ScoreText(Scores.value(name));
        table->ScoreMsg(seat)->setText(score);
        m_server->SendButNot(name, GameLine::Scor(name, score));
    }
    // A round in play that nobody holds the turn of goes on with this player.
    if (RoundOn && TurnIdx == 0 && WhoTurn.isEmpty() && (!Partners || seat >= 2))
        table->ChangeTurn();
}

void cSocket::Replay(int s)
{
    ServerTable* table = cServer::Window();
    if (Partners) {
        // The joiner meets itself, its partner, then the other partnership in host order.
        AddPlayers(s, s, s);
        if (s == 1) {
            AddPlayers(0, 0, 1);
            if (!PlayerList[2].isEmpty()) {
                AddPlayers(2, 3, 1);
            } else {
                Send(GameLine::AddP(GameLine::Hold()));
                AddPlayers(3, 3, 1);
                Send(GameLine::RemP(GameLine::Hold()));
            }
        } else if (s == 2) {
            if (!PlayerList[3].isEmpty()) {
                AddPlayers(3, 3, 2);
                AddPlayers(0, 1, 2);
            } else {
                Send(GameLine::AddP(GameLine::Hold()));
                AddPlayers(0, 1, 2);
                Send(GameLine::RemP(GameLine::Hold()));
            }
        } else if (s == 3) {
            AddPlayers(2, 2, 3);
            AddPlayers(0, 1, 3);
        }
        for (int t : {0, 2}) {
            const QString team = GetTeam(t);
            if (!Scores.contains(team))
                continue;
            const bool ours = s == t || s == t + 1;
            Send(GameLine::Scor(ours ? UserName : PlayerList[size_t(t)], GameLine::ScoreText(Scores.value(team))));
        }
    } else {
        // Clockwise from the joiner.
        AddPlayers(s, 3, s);
        if (s > 0)
            AddPlayers(0, s - 1, s);
        while (!Holds.isEmpty())
            Send(GameLine::RemP(Holds.takeLast()));
    }

    if (RoundOn)
        Send(GameLine::GameOn(WhoTurn));

    for (int i = 0; i < 4; ++i) {
        const QString name = PlayerList[size_t(i)];
        if (name.isEmpty())
            continue;
        if (table->PlayerName(i)->Disabled()) {
            // A waiting player goes last, onto the first seat then free on the joiner.
            QStringList lines{GameLine::AddP(name)};
            if (Scores.contains(name))
                lines << GameLine::Scor(name, GameLine::ScoreText(Scores.value(name)));
            Send(GameLine::Lines(lines));
            if (SameText(name, UserName)) {
                Send(GameLine::Chat(AppMenus::Choice(AppMenus::JoinOption()) == 2 ? GameLine::JoinNextGame()
                                                                         : GameLine::JoinNextRound()));
            }
        } else if (StrikeShown(table, i)) {
            Send(GameLine::RemP(name));
        }
    }
}

void cSocket::AddPlayers(int from, int to, int joinerSeat)
{
    ServerTable* table = cServer::Window();
    for (int i = std::max(from, 0); i <= std::min(to, 3); ++i) {
        const QString name = PlayerList[size_t(i)];
        if (name.isEmpty()) {
            if (!Partners) {
                const QString hold = GameLine::Hold(i);
                Holds.append(hold);
                Send(GameLine::AddP(hold));
            }
            continue;
        }
        FootCanvas* foot = table->Foot(i);
        const bool own = SameText(name, UserName);
        if (own) {
            foot->uName = UserName;
            if (RoundOn && !Discards.isEmpty())
                Send(GameLine::DisC(QString::number(Discards.last()), int32_t(Discards.size())));
        }
        PlayerText* label = table->PlayerName(i);
        if (label->Disabled())
            continue;

        QStringList block{GameLine::AddP(name)};
        if (!Partners && Scores.contains(name))
            block << GameLine::Scor(name, GameLine::ScoreText(Scores.value(name)));
        if (RoundOn) {
            if (!own)
                block << GameLine::Host(label->text(), table->HandCount(i));
            else if (!foot->Cards.isEmpty())
                block << GameLine::Deal(foot->Cards);
            if (foot->Enabled)
                block << GameLine::SoFo(name);
            // The joiner's partnership's books, kept in the even seat's row, show on its own.
            const bool mine = Partners && ((joinerSeat == 1 && i == 0) || (joinerSeat == 3 && i == 2));
            const QString owner = mine ? UserName : name;
            for (int slot = 0; slot < 12; ++slot) {
                const BookCanvas* book = table->Books(12 * i + slot);
                if (book->Cards.isEmpty())
                    continue;
                block << GameLine::Book(owner, slot, book->Cards);
                block << GameLine::Undo(owner, slot, book->CardStart);
            }
        } else if (Partners) {
            block << GameLine::Host(label->text(), GetTeam(i));
        }
        Send(GameLine::Lines(block));
    }
}
