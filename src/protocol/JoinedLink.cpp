#include "protocol/JoinedLink.h"

#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "assets/Assets.h"
#include "protocol/GameLine.h"
#include "protocol/JoinedTable.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "protocol/SeedStamp.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BevelButton.h"
#include "widgets/BookCanvas.h"
#include "widgets/CanvasControl.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/LineControl.h"
#include "widgets/PlayerText.h"
#include "widgets/RectangleControl.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The joined player's end of the link to its host: the hello and the identification, the one
// road of every line to the host, the relay lines that stand for connection events, and the
// chat lines of every link error.

namespace {

const QColor kNoLink(0x00, 0x00, 0xFF);
const QColor kOlderHost(0xFF, 0x00, 0x00);
const QColor kCurrentHost(0x00, 0xAA, 0x00);

// A seat for every name of the player list.
constexpr int kSeats = int(std::tuple_size_v<std::remove_reference_t<decltype(znkGlobals::PlayerList)>>);

// A join password typed into the lobby's entry line as "#" + password, still standing there or
// kept by Enter; used once.
std::optional<QString> TakeJoinPassword(JoinedTable& table)
{
    RegExField* entry = table.LobbyEntry();
    std::optional<QString> password = table.TakeLobbyJoinPassword();
    if (entry->text().startsWith(u'#')) {
        password = entry->text().mid(1, 5);
        entry->setText(QString());
    }
    return password;
}

} // namespace

JoinedLink::JoinedLink(JoinedTable& table) : m_table(table) {}

// The link is made: sounds stay off through the table's replay until a round is dealt.
void JoinedLink::LinkMade()
{
    m_table.SetRulesReceived(false);
    znkGlobals::SndFX = false;
    if (m_table.LobbyOpen()) {
        m_table.HideLobby();
        m_table.LobbyJoinButton()->setText(QStringLiteral("Leave"));
    }
    ClientSend(GameLine::Usr2(m_table.PlayerName(0)->text()));
}

bool JoinedLink::Joined() const
{
    PlixSocket* client = m_table.Client();
    return client->IsConnected() || client->Port() == 0;
}

void JoinedLink::Client_ZNKConnected()
{
    LinkMade();
}

void JoinedLink::Client_HashReceived(const QString& letter)
{
    SetHashType(letter);
}

void JoinedLink::SetHashType(const QString& letter)
{
    const int c = letter.isEmpty() ? 0 : letter.at(0).unicode();
    if (c < 66) {
        // An older host seats the player on the hello alone.
        m_table.StaticText1()->SetTextColor(c == 65 ? kOlderHost : kNoLink);
        return;
    }
    m_table.StaticText1()->SetTextColor(kCurrentHost);
    const bool lobby = m_table.LobbyOpen();
    if (lobby)
        m_table.PlayerName(0)->setText(m_table.LobbyJoinName()->text().trimmed());
    const QString name = m_table.PlayerName(0)->text();
    const std::optional<QString> password = lobby ? TakeJoinPassword(m_table) : std::nullopt;
    const QString version = znkGlobals::GetVersion();

    PlixSocket* client = m_table.Client();
    if (client->Port() != 0) {
        // The identification leaves keyed by its sequence number; every later line in both
        // directions by the generators.
        const QString stamp = SeedStamp::Now();
        ClientSend(GameLine::Usr3(name, stamp, version, password));
        client->SeedLink(stamp);
    } else {
        ClientSend(GameLine::Usr3(name, QStringLiteral("0"), version, password));
    }
}

void JoinedLink::ClientSend(const QString& line)
{
    PlixSocket* client = m_table.Client();
    if (client->Port() != 0) {
        if (client->IsConnected())
            client->Send(line);
        return;
    }
    if (m_table.LobbyOpen())
        m_table.LobbyLink()->Send(RelayLine::ToHost(m_table.LobbyLastJoin(), line));
}

void JoinedLink::ClientSock(const QString& text)
{
    const RelayLine::Parsed relay = RelayLine::Read(text);
    if (!relay.valid)
        return;
    if (relay.IsConnected()) {
        LinkMade();
        if (relay.fields.size() > 3)
            SetHashType(relay.fields[3]);
        return;
    }
    if (relay.IsDisconnect()) {
        Platform::Get().Beep();
        LogError(102);
        m_table.StopGame(true);
        return;
    }
    if (relay.IsErr()) {
        const QString reason = relay.ErrText();
        m_table.Chat()->Add(reason.startsWith(u'*') ? reason : QStringLiteral("*Unknown Error received from Host"));
        return;
    }
    ClientSockCmd(relay.Cmd(), relay.rest);
}

void JoinedLink::Client_CmdReceived(const QString& command, const QString& data)
{
    if (!data.isEmpty())
        ClientSockCmd(command, data);
}

void JoinedLink::Client_ErrReceived(const QString& text)
{
    // A refusing host closes the link itself.
    if (text == QLatin1String("Cod"))
        m_table.Chat()->Add(QStringLiteral("*Error decoding data from Host"));
    else if (text.startsWith(u'*'))
        m_table.Chat()->Add(text);
    else
        m_table.Chat()->Add(QStringLiteral("*Unknown Error received from Host"));
}

void JoinedLink::Client_ErrFlood()
{
    m_table.Chat()->Add(QStringLiteral("*Error: Data Flood from Host"));
}

void JoinedLink::Client_Disconnected()
{
    LinkLost(m_table.Client()->LastErrorCode());
}

void JoinedLink::LinkLost(int32_t code)
{
    Platform::Get().Beep();
    LogError(code);
    if (!znkGlobals::isOnline && m_table.LobbyOpen())
        m_table.LobbyJoinName()->setEnabled(true);
    m_table.StopGame(true);
}

void JoinedLink::LogError(int32_t code)
{
    QString line;
    switch (code) {
    case 100: line = QStringLiteral("*Error: Network driver not found"); break;
    case 102: line = QStringLiteral("*Disconnected by host"); break;
    case 22:
    case 103: line = QStringLiteral("*Host not found"); break;
    case 105: line = QStringLiteral("*Error: Port in use"); break;
    case 106: line = QStringLiteral("*Error: Invalid socket state"); break;
    case 107: line = QStringLiteral("*Error: Invalid port"); break;
    case 108: line = QStringLiteral("*Error: Out of memory"); break;
    default: line = QStringLiteral("*Error: ") + QString::number(code); break;
    }
    m_table.Chat()->Add(line);
}

void JoinedLink::EndHostLink()
{
    PlixSocket* client = m_table.Client();
    if (client->Port() != 0) {
        // The loss is reported as any other, from the event loop.
        client->Disconnect();
        return;
    }
    // As "Leave" does, the lobby learns that the relay is over.
    if (m_table.LobbyOpen() && znkGlobals::isOnline)
        m_table.LobbyLink()->Send(RelayLine::HostDisconnect(m_table.LobbyLastJoin()));
    ClientSock(m_table.PlayerName(0)->text() + QStringLiteral("|Client|Disconnect"));
}

// The interpreter of the host's lines: seats, books, scores, rules and messages first; then
// the turn (and on the own turn the choice between the pile and two cards from the stock), a
// new round or a late join, cards for the hand, the discard pile, and the end of the stock.
// It checks no move (the host did) but takes nothing that would break the table.

namespace {

using Handler = void (*)(JoinedLink&, const QString& data);

void Error(const char* command)
{
    znkGlobals::ErrorProcessing(QLatin1String(command));
}

int32_t Clamped(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

void OnChat(JoinedLink& link, const QString& data)
{
    using namespace znkGlobals;
    JoinedTable& game = link.Table();
    game.Chat()->Add(data);
    if (!SameText(data.left(10), QStringLiteral("*Shuffling")))
        return;
    PlaySnd(Assets::Shufflefx());
    if (ContainsText(data, QStringLiteral("Discards"))) {
        // The pile goes back into the stock; the "|DisC|" that follows sets the count anew.
        DisCount = Clamped(int64_t(DisCount) - LeadingNumber(data.section(u' ', 1, 1)));
        game.Discard()->Refresh();
    }
}

bool InMenu(int option, int32_t choice)
{
    return choice >= 0 && choice < int32_t(znkGlobals::RuleTable[size_t(option)].items.size());
}

void OnRBWP(JoinedLink& link, const QString& data)
{
    using namespace znkGlobals;
    const auto rules = GameLine::ReadRBWP(data);
    // Book counts outside their menus would ask for no books or for more than any deck holds.
    if (!rules || !InMenu(BlackBooksRule, rules->black) || !InMenu(RedBooksRule, rules->red)) {
        Error("RBWP");
        return;
    }
    link.Table().SetRBWP(rules->black, rules->red, rules->wild, rules->partners);
}

void OnScor(JoinedLink& link, const QString& data)
{
    const auto score = GameLine::ReadScor(data);
    const int seat = score ? znkGlobals::SeatOf(score->name) : -1;
    if (seat < 0) {
        Error("Scor");
        return;
    }
    link.Table().ScoreMsg(seat)->setText(score->text);
}

void OnHost(JoinedLink& link, const QString& data)
{
    const auto status = GameLine::ReadHost(data);
    const int seat = status ? znkGlobals::SeatOf(status->name) : -1;
    if (seat >= 0)
        link.Table().HostMsg(seat)->setText(status->text);
}

void OnWnrs(JoinedLink& link, const QString& data)
{
    znkGlobals::PlaySnd(Assets::Overfx());
    link.Table().ShowFireworks()->Start(data);
}

void OnNoFo(JoinedLink& link, const QString& data)
{
    const int seat = znkGlobals::SeatOf(data);
    if (seat < 0) {
        Error("NoFo");
        return;
    }
    JoinedTable& game = link.Table();
    FootCanvas* foot = game.Foot(seat);
    foot->Enabled = false;
    foot->Update();
    // Melds made before taking up the foot can no longer be taken back.
    game.NoUndo(znkGlobals::TurnIdx);
}

void OnSoFo(JoinedLink& link, const QString& data)
{
    const int seat = znkGlobals::SeatOf(data);
    if (seat < 0) {
        Error("SoFo");
        return;
    }
    FootCanvas* foot = link.Table().Foot(seat);
    foot->Enabled = true;
    foot->Update();
}

void OnFoot(JoinedLink& link, const QString& data)
{
    link.Table().Chat()->AddFoot(QStringLiteral("Your"), data);
}

void OnOhFo(JoinedLink& link, const QString& data)
{
    if (const auto foot = GameLine::ReadOhFo(data))
        link.Table().Chat()->AddFoot(foot->name + QStringLiteral("'s"), foot->text);
}

void OnBook(JoinedLink& link, const QString& data)
{
    link.Table().LayMeld(GameLine::ReadBook(data));
}

void OnNoBo(JoinedLink& link, const QString& data)
{
    link.Table().RemoveBook(GameLine::ReadNoBo(data));
}

void OnUndo(JoinedLink& link, const QString& data)
{
    link.Table().UndoMark(GameLine::ReadUndo(data));
}

void OnAddP(JoinedLink& link, const QString& data)
{
    using namespace znkGlobals;
    JoinedTable& game = link.Table();
    if (SameText(data, game.PlayerName(0)->text())) {
        // A seat taken back under other capitals keeps the host's spelling, which the turn and
        // every other table name it by.
        PlayerList[0] = data;
        game.PlayerName(0)->setText(data);
        return;
    }
    AddPlayer(data);
    if (SeatOf(data) < 0)
        game.Chat()->Add(QStringLiteral("*Error adding Player: ") + data);
}

void OnRemP(JoinedLink& link, const QString& data)
{
    using namespace znkGlobals;
    const int seat = SeatOf(data);
    if (seat < 0)
        return;
    RemovePlayer(data);
    // What the departed player laid down in its unfinished turn goes back.
    if (RoundOn && SameText(WhoTurn, data))
        link.Table().UndoBooks(seat);
}

} // namespace

void JoinedLink::ClientSockCmd(const QString& cmd, const QString& data)
{
    using K = GameLine::Kind;
    if (data.isEmpty())
        return;

    // Some lines are methods of the link: they end the link or drive the own turn.
    struct Entry
    {
        K kind;
        Handler handler;
    };
    static const Entry table[] = {
        {K::Turn, [](JoinedLink& l, const QString& d) { l.ClientTurn(d); }},
        {K::Chat, OnChat},
        {K::Pref, [](JoinedLink& l, const QString& d) { l.ClientPref(d); }},
        {K::RBWP, OnRBWP},
        {K::Scor, OnScor},
        {K::Wnrs, OnWnrs},
        {K::Host, OnHost},
        {K::Game, [](JoinedLink& l, const QString& d) { l.ClientGame(d); }},
        {K::Deal, [](JoinedLink& l, const QString& d) { l.ClientDeal(d); }},
        {K::NoFo, OnNoFo},
        {K::SoFo, OnSoFo},
        {K::Foot, OnFoot},
        {K::OhFo, OnOhFo},
        {K::Book, OnBook},
        {K::Undo, OnUndo},
        {K::NoBo, OnNoBo},
        {K::NoMo, [](JoinedLink& l, const QString& d) { l.ClientNoMo(d); }},
        {K::DisC, [](JoinedLink& l, const QString& d) { l.ClientDisC(d); }},
        {K::AddP, OnAddP},
        {K::RemP, OnRemP},
    };
    const K kind = GameLine::ReadKind(cmd);
    for (const Entry& entry : table) {
        if (entry.kind == kind) {
            entry.handler(*this, data);
            return;
        }
    }
}

void JoinedLink::ClientPref(const QString& data)
{
    using namespace znkGlobals;
    const auto pref = GameLine::ReadPref(data);
    if (!pref || pref->round < 0 || pref->round > 4) {
        Error("Pref");
        return;
    }
    // The rules list paints the round's value from RoundIdx.
    RoundIdx = pref->round;
    m_table.SetMeldMinimum(pref->ptp);
    const bool linked = Joined();
    for (int option = DecksRule; option <= DiscardsRule; ++option) {
        m_table.SetPref(option, pref->choices[size_t(option)]);
        // A rule the table refuses has ended the link; the rest of the line is moot.
        if (linked && !Joined())
            return;
    }
    m_table.SetRBWP(0, 0, 0, false);
    m_table.SetRulesReceived(true);
}

namespace {

const QColor kOnTurn(0x00, 0x00, 0xFF);
const QColor kOwnTurn(0xFF, 0xFF, 0xCC);

QString TurnPrompt(const QString& name)
{
    return QStringLiteral("[ ") + name + QStringLiteral("'s Turn ]");
}

const QString kYourTurn = QStringLiteral("[ Your Turn ]");

} // namespace

void JoinedLink::ClientTurn(const QString& data)
{
    using namespace znkGlobals;
    WhoTurn = data;
    const int t = SeatOf(data);
    if (t < 0) {
        m_table.HostMsg(0)->setText(TurnPrompt(data));
        return;
    }
    // The books of the player whose turn ends can no longer be taken back.
    m_table.NoUndo(TurnIdx);
    m_table.TurnColor(TurnIdx)->hide();
    m_table.PlayerName(TurnIdx)->SetTextColor(Qt::black);
    if (t == 0) {
        MeldReachable = false;
        m_table.TurnColor(0)->SetFillColor(kOwnTurn);
        if (!m_table.InitialMeldMade())
            m_table.CheckMeld();
        m_table.BlowHorn()->start();
    } else {
        m_table.BlowHorn()->stop();
    }
    m_table.TurnColor(t)->show();
    m_table.PlayerName(t)->SetTextColor(kOnTurn);
    TurnIdx = t;
    if (t != 0)
        m_table.HostMsg(0)->setText(TurnPrompt(data));
    else
        OwnTurnDraw();
}

void JoinedLink::OwnTurnDraw()
{
    using namespace znkGlobals;
    HandCanvas* hand = m_table.Hand();
    BevelButton* draw = m_table.Draw();
    bool takeable = false;
    bool lacking = false;
    // A host may report a count with no top card: an empty pile is never offered.
    if (!Discards.isEmpty()
        && m_table.PileOpen(DisCount, Discards.last(), znkGlobals::Options.Threes(),
                            znkGlobals::Options.Discards())) {
        const int32_t rank = RankIndex(Discards.last());
        int pair = 0;
        for (const CardID& card : hand->Cards)
            pair += RankIndex(card.Value) == rank ? 1 : 0;
        if (pair >= 2 && m_table.CanMeld(true))
            takeable = true;
        else
            lacking = true;
    }

    draw->show();
    if ((takeable || (!m_table.AutoDraw() && lacking)) && DisCount > 0 && hand->Cards.size() >= 2) {
        draw->setEnabled(true);
        if (takeable) {
            m_table.HostMsg(0)->setText(QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]"));
            PlaySnd(Assets::Playfx());
        } else {
            m_table.HostMsg(0)->setText(kYourTurn);
            PlaySnd(Assets::Turnfx());
            m_table.CanMeld(false);
        }
        return;
    }
    // The two cards are on their way; the button waits for them.
    draw->setEnabled(false);
    ClientSend(GameLine::Draw());
    m_table.HostMsg(0)->setText(kYourTurn);
    PlaySnd(Assets::Turnfx());
}

void JoinedLink::ClientGame(const QString& data)
{
    using namespace znkGlobals;
    // The first field alone decides: a name on turn such as "Stopwatch" is no stop.
    switch (GameLine::ReadGameKind(data)) {
    case GameLine::GameKind::Stop:
        m_table.StopGame(false);
        return;
    case GameLine::GameKind::On: {
        SndFX = true;
        GameOn = true;
        RoundOn = true;
        WhoTurn = GameLine::GameOnName(data);
        const int t = SeatOf(WhoTurn);
        if (t >= 0) {
            TurnIdx = t;
            m_table.PlayerName(t)->SetTextColor(kOnTurn);
            if (t == 0)
                MeldReachable = false;
            m_table.TurnColor(t)->SetFillColor(kOwnTurn);
            m_table.TurnColor(t)->show();
        }
        for (int i = 0; i < kSeats; ++i) {
            const QString& name = PlayerList[size_t(i)];
            if (name.isEmpty()) {
                m_table.PlayerName(i)->Disable(true);
                if (LineControl* strike = m_table.Strike(i))
                    strike->show();
            } else if (!SameText(name, WhoTurn)) {
                // The replay laid these books down open; only the turn holder may still take back.
                m_table.NoUndo(i);
            }
        }
        m_table.Hand()->Sort(true);
        if (!WhoTurn.isEmpty())
            m_table.HostMsg(0)->setText(TurnPrompt(WhoTurn));
        m_table.Chat()->Add(QStringLiteral("*Game in Progress..."));
        return;
    }
    case GameLine::GameKind::Deal:
        break;
    }

    if (!m_table.RulesReceived()) {
        // The host's rules never came: this table cannot play its deal.
        EndHostLink();
        return;
    }
    HandCanvas* hand = m_table.Hand();
    SndFX = true;
    if (GameOn) {
        Discards.clear();
        m_table.Discard()->SetBackdrop(Assets::NoDiscard());
        DisCount = 0;
        hand->Reset();
        for (int b = 0; BookCanvas* book = m_table.Books(b); ++b)
            m_table.ResetBook(book);
    }
    GameOn = true;
    RoundOn = true;
    WhoTurn.clear();
    m_table.SetInitialMeldMade(false);
    // The Rounds row highlights the new round.
    znkGlobals::Options.RefreshRounds();
    PileAsked = false;
    m_table.ShowFireworks()->Stop();
    for (int i = 0; i < kSeats; ++i) {
        LineControl* strike = m_table.Strike(i);
        if (SeatOf(m_table.PlayerName(i)->text()) < 0) {
            m_table.PlayerName(i)->Disable(true);
            if (strike)
                strike->show();
            m_table.HostMsg(i)->setText(QString());
        } else {
            m_table.PlayerName(i)->Disable(false);
            if (strike)
                strike->hide();
            FootCanvas* foot = m_table.Foot(i);
            foot->UseFocusRing = false;
            foot->Enabled = true;
            foot->Update();
        }
    }
    PlaySnd(Assets::Dealfx());
    for (int32_t card : GameLine::ReadCards(data))
        hand->Add(card);
    hand->Sort(true);
}

void JoinedLink::ClientDeal(const QString& data)
{
    using namespace znkGlobals;
    HandCanvas* hand = m_table.Hand();
    PlaySnd(Assets::Dealfx());
    for (int32_t card : GameLine::ReadCards(data))
        hand->Add(card);
    if (GameLine::IsFootDeal(data)) {
        m_table.Foot(0)->Enabled = false;
        m_table.Foot(0)->Update();
        hand->Sort(true);
    } else {
        // The drawn cards keep their marks.
        hand->Sort(false);
    }
    m_table.Draw()->hide();
    m_table.CanMeld(false);
}

void JoinedLink::ClientDisC(const QString& data)
{
    using namespace znkGlobals;
    const auto pile = GameLine::ReadPile(data);
    if (!pile) {
        ErrorProcessing(QStringLiteral("DisC"));
        return;
    }
    CanvasControl* discard = m_table.Discard();
    m_table.NoUndo(TurnIdx);
    Discards.clear();
    if (pile->taken)
        PileJustTaken = true;
    if (pile->card == 0 && !pile->out) {
        discard->SetBackdrop(Assets::NoDiscard());
    } else if (IsCard(pile->card)) {
        Discards.append(pile->card);
        PlaySnd(Assets::Discardfx());
        discard->SetBackdrop(Assets::Card(pile->card));
    }
    if (PileAsked) {
        // The pile this player took has reached it.
        PileAsked = false;
        m_table.HostMsg(0)->setText(kYourTurn);
    }
    if (pile->out) {
        RoundOn = false;
        PlaySnd(Assets::Outfx());
        m_table.ShowOut(TurnIdx);
        m_table.Chat()->Add(u'*' + WhoTurn + QStringLiteral(" went out!"));
    }
    DisCount = std::max(pile->count, 0);
    discard->Refresh();
}

void JoinedLink::ClientNoMo(const QString& data)
{
    using namespace znkGlobals;
    RoundOn = false;
    // Nobody is on turn once the stock is used up; the host has already cleared its own mark.
    if (TurnIdx >= 0 && TurnIdx < kSeats) {
        m_table.TurnColor(TurnIdx)->hide();
        m_table.PlayerName(TurnIdx)->SetTextColor(Qt::black);
    }
    m_table.Chat()->Add(data);
}
