#include "LobbyServer.h"

#include <QSet>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

#include "LobbyPeer.h"
#include "protocol/AddressKey.h"
#include "shell/PlayerName.h"

namespace {

constexpr int kNameMax = 23;
// A listed name: the login name after its marks, "#" for a password and "*" for partners.
constexpr int kListedMax = kNameMax + 2;
constexpr int kChatMax = 200;
// A login's share of the lobby lines allowance: LineMe and pCount to everyone now, NoLine and
// pCount when it goes.
constexpr int kLoginCost = 4;

// The number a field begins with, 0 when none; what the clients read too.
int Number(const QString& field)
{
    int i = 0;
    const int n = int(field.size());
    while (i < n && field[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (field[i] == u'-' || field[i] == u'+'))
        negative = field[i++] == u'-';
    qint64 value = 0;
    for (; i < n && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (field[i].unicode() - u'0'), std::numeric_limits<int>::max());
    return int(negative ? -value : value);
}

// A login name: 1 to 23 characters, no blanks at either end, none of the listed-name marks
// in front.
bool GoodName(const QString& name)
{
    return !name.isEmpty() && name.size() <= kNameMax && name == name.trimmed() && !name.startsWith(u'#')
           && !name.startsWith(u'*');
}

QString Flags(const QString& field)
{
    for (const QChar c : field) {
        if (c != u'#' && c != u'*')
            return {};
    }
    return field;
}

// A seat name as a host's status gives it, without its team mark.
QString SeatName(const QString& shown)
{
    if (shown.startsWith(QLatin1String("A) ")) || shown.startsWith(QLatin1String("B) ")))
        return shown.mid(3);
    return shown;
}

// Kept allowances ordered by the lobby lines they have left at `now`.
auto LessTalkLeft(qint64 now)
{
    return [now](const LobbyPeer::Allowances& a, const LobbyPeer::Allowances& b) {
        return a.talk.Left(now) < b.talk.Left(now);
    };
}

} // namespace

LobbyServer::LobbyServer(QObject* parent) : QTcpServer(parent) {}

int LobbyServer::PlayersOnline() const
{
    int n = 0;
    for (const LobbyPeer* p : m_peers)
        n += p->LoggedIn && !p->Closing();
    return n;
}

qint64 LobbyServer::Holding() const
{
    qint64 n = 0;
    for (const LobbyPeer* p : m_peers)
        n += p->Held() + p->Unsent() + p->Deferred();
    return n;
}

void LobbyServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket;
    // Before the first read: a client that sends faster than the lobby handles its lines waits in
    // the kernel's window, not in the lobby's memory.
    socket->setReadBufferSize(LobbyPeer::ReadAhead);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, SendBuffer);
    auto* peer = new LobbyPeer(socket, this);
    connect(peer, &LobbyPeer::Gone, this, &LobbyServer::OnGone);
    // A refused connection is told why, as at the login, and holds no place.
    if (m_peers.size() >= MaxPeers) {
        peer->Refuse(QStringLiteral("Ful"));
        return;
    }
    if (!m_links.Admits(peer->Address())) {
        peer->Refuse(QStringLiteral("Max"));
        return;
    }
    m_peers.append(peer);
    m_links.Add(peer->Address());
    peer->SetStallLimit(StallLimit);
    peer->Allow = AllowancesFor(peer->Address());
    connect(peer, &LobbyPeer::Line, this, &LobbyServer::OnLine);
    connect(peer, &LobbyPeer::HoldExpired, this, &LobbyServer::EndRelay);
    connect(peer, &LobbyPeer::CaughtUp, this, &LobbyServer::ResendLists);
    connect(peer, &LobbyPeer::RelaysDue, this, &LobbyServer::RelaysDue);
    // A connection that takes over a spent allowance waits until it is paid off, login and all.
    const qint64 now = LineAllowance::NowMs();
    peer->Rest(std::max({peer->Allow.talk.Charge(0, now), peer->Allow.relay.Charge(0, now), peer->Allow.serve.Charge(0, now)}));
    // Idle connections must not hold places: the client logs in as soon as it is connected.
    QTimer::singleShot(LoginDeadline, peer, [peer] {
        if (!peer->LoggedIn)
            peer->Drop();
    });
}

void LobbyServer::Charge(LobbyPeer* peer, LineAllowance& allowance, qint64 cost)
{
    peer->Rest(allowance.Charge(cost, LineAllowance::NowMs()));
}

LobbyPeer::Allowances LobbyServer::AllowancesFor(const QString& address)
{
    const auto kept = m_spent.find(AddressKey::Widest(address));
    if (kept == m_spent.end() || kept->isEmpty())
        return {LineAllowance(TalkTerms), LineAllowance(RelayTerms), LineAllowance(ServeTerms)};
    // The least left: a reconnect gains nothing.
    const qint64 now = LineAllowance::NowMs();
    const auto least = std::min_element(kept->begin(), kept->end(), LessTalkLeft(now));
    const LobbyPeer::Allowances allow = *least;
    kept->erase(least);
    if (kept->isEmpty())
        m_spent.erase(kept);
    return allow;
}

void LobbyServer::KeepAllowances(const LobbyPeer* peer)
{
    const qint64 now = LineAllowance::NowMs();
    const auto whole = [now](const LobbyPeer::Allowances& a) {
        return a.talk.Full(now) && a.relay.Full(now) && a.serve.Full(now);
    };
    // Whole ones are as good as fresh and need no keeping; past a thousand addresses, every
    // address's whole ones go.
    if (m_spent.size() > 1024) {
        for (auto it = m_spent.begin(); it != m_spent.end();) {
            it->removeIf(whole);
            it = it->isEmpty() ? m_spent.erase(it) : std::next(it);
        }
    }

    if (whole(peer->Allow))
        return;
    QList<LobbyPeer::Allowances>& kept = m_spent[AddressKey::Widest(peer->Address())];
    kept.removeIf(whole);
    kept.append(peer->Allow);
    // No more than the block may use at once: the one with most left goes.
    if (kept.size() > m_links.WidestBound(peer->Address())) {
        kept.erase(std::max_element(kept.begin(), kept.end(), LessTalkLeft(now)));
    }
}

void LobbyServer::OnGone(LobbyPeer* peer)
{
    peer->deleteLater();
    // A refused connection held no place and used no allowance.
    if (!m_peers.contains(peer))
        return;
    // While its entries still stand, for those held back.
    if (peer->LoggedIn)
        ListsChange();
    m_peers.removeAll(peer);
    m_links.Remove(peer->Address());
    Unfile(peer);
    KeepAllowances(peer);
    if (!peer->LoggedIn)
        return;
    // A host told of the player's leave closes its bridge, before the list says it has gone.
    const QString key = PlayerName::Key(peer->Name);
    const qint64 deadline = LineAllowance::NowMs() + AnswerWait;
    for (LobbyPeer* p : m_peers) {
        if (!p->Relays.Leave(key, deadline))
            continue;
        HostToldOfEnd(p, peer);
    }
    peer->LoggedIn = false;
    if (peer->Host.listed)
        ToLists(QStringLiteral("NoHost|") + peer->Host.listedName);
    ToLists(QStringLiteral("NoLine|") + peer->Name);
    ToLists(QStringLiteral("pCount|") + QString::number(PlayersOnline()));
}

void LobbyServer::ListsChange()
{
    std::optional<LobbyPeer::Known> known;
    for (LobbyPeer* p : m_peers) {
        if (!p->LoggedIn || p->Closing() || p->Stale || !p->Behind(ShedAbove))
            continue;
        if (!known)
            known = Listed();
        p->Stale = known;
    }
}

LobbyPeer::Known LobbyServer::Listed() const
{
    LobbyPeer::Known known;
    for (const LobbyPeer* p : m_peers) {
        if (!p->LoggedIn)
            continue;
        known.players << p->Name;
        if (p->Host.listed)
            known.hosts << p->Host.listedName;
    }
    return known;
}

QStringList LobbyServer::ListLines(const LobbyPeer* skip, bool chatOff) const
{
    QStringList lines;
    for (const LobbyPeer* p : m_peers) {
        if (p == skip || !p->LoggedIn)
            continue;
        lines << QStringLiteral("LineMe|") + p->Name;
        if (p->Chat == LobbyPeer::ChatOn || p->Chat == LobbyPeer::ChatHidden)
            lines << ChatLine(p);
        else if (chatOff)
            lines << QStringLiteral("NoChat|") + p->Name;
    }
    for (const LobbyPeer* p : m_peers) {
        if (p != skip && p->LoggedIn && p->Host.listed)
            lines << HostLines(p);
    }
    return lines;
}

void LobbyServer::ToLists(const QString& line)
{
    for (LobbyPeer* p : m_peers) {
        if (p->LoggedIn && !p->Stale)
            p->Send(line);
    }
}

void LobbyServer::ResendLists(LobbyPeer* peer)
{
    if (!peer->Stale)
        return;
    const LobbyPeer::Known known = *std::exchange(peer->Stale, std::nullopt);
    if (!peer->LoggedIn)
        return;
    // Compared as spelled: a name back under other capitals goes and is listed anew, so the
    // client shows its spelling now.
    const LobbyPeer::Known now = Listed();
    QStringList lines;
    for (const QString& name : known.players) {
        if (!now.players.contains(name))
            lines << QStringLiteral("NoLine|") + name;
    }
    for (const QString& listed : known.hosts) {
        if (!now.hosts.contains(listed))
            lines << QStringLiteral("NoHost|") + listed;
    }
    // As at a login, with every player's chat state: a state the client still shows may be off.
    lines += ListLines(nullptr, true);
    lines << QStringLiteral("pCount|") + QString::number(PlayersOnline());
    peer->Send(lines.join(u'\r'));
}

void LobbyServer::OnLine(LobbyPeer* peer, const QString& cmd, const QString& data)
{
    // Every line costs its sender, whatever becomes of it; a relayed game line by its way and
    // what it is (GameOn).
    if (cmd != QLatin1String("GameOn"))
        Charge(peer, peer->Allow.talk, cmd == QLatin1String("Online") ? kLoginCost : 1);
    const QString body = data.mid(1);
    const QStringList f = body.split(u'|');
    if (cmd == QLatin1String("Online")) {
        Login(peer, f);
        return;
    }
    if (!peer->LoggedIn) {
        peer->Drop();
        return;
    }
    if (cmd == QLatin1String("ChatMe")) {
        if (body.isEmpty()) {
            SetChat(peer, LobbyPeer::ChatOn);
            return;
        }
        const QString line = QStringLiteral("ChatMe|") + peer->Name + u'|' + body.left(kChatMax);
        QList<LobbyPeer*> readers;
        for (LobbyPeer* p : m_peers) {
            if (p->LoggedIn && p->Chat != LobbyPeer::ChatOff)
                readers.append(p);
        }
        if (!m_fanOut)
            m_fanOut.emplace(FanOutTerms, MaxPeers);
        const bool affordable = m_fanOut->Take(peer->Address(), readers.size(), LineAllowance::NowMs());
        for (LobbyPeer* p : readers) {
            if (affordable)
                p->SendShed(line, ShedAbove);
            else
                p->Miss();
        }
    } else if (cmd == QLatin1String("NoChat")) {
        SetChat(peer, LobbyPeer::ChatOff);
    } else if (cmd == QLatin1String("ChatNo")) {
        SetChat(peer, LobbyPeer::ChatHidden);
    } else if (cmd == QLatin1String("Pageer")) {
        if (LobbyPeer* to = ByName(body))
            to->SendShed(QStringLiteral("Pageer|") + peer->Name, ShedAbove);
    } else if (cmd == QLatin1String("HostMe")) {
        HostMe(peer, f);
    } else if (cmd == QLatin1String("RdBkWi")) {
        RdBkWi(peer, f);
    } else if (cmd == QLatin1String("Status")) {
        Status(peer, f);
    } else if (cmd == QLatin1String("NoHost")) {
        NoHost(peer);
    } else if (cmd == QLatin1String("Playrs")) {
        if (const LobbyPeer* host = ByListedName(body)) {
            QStringList line{QStringLiteral("Playrs"), host->Host.listedName};
            line += host->Host.seated;
            peer->Answer(line.join(u'|'), ShedAbove);
        }
    } else if (cmd == QLatin1String("Hoster")) {
        Hoster(peer, body);
    } else if (cmd == QLatin1String("GameOn")) {
        GameOn(peer, f, cmd.size() + data.size() + 1);
    }
}

void LobbyServer::Login(LobbyPeer* peer, const QStringList& f)
{
    if (peer->LoggedIn) {
        peer->Refuse(QStringLiteral("Two"));
        return;
    }
    // Both key streams start from the stamp, before anything is sent back scrambled.
    peer->Seed(quint32(Number(f.value(4))));
    const QString name = f.value(2);
    if (!GoodName(name)) {
        peer->Refuse(QStringLiteral("Nam"));
        return;
    }
    if (Number(f.value(0)) < MinimumVersion) {
        peer->Refuse(QStringLiteral("New"));
        return;
    }
    if (ByName(name)) {
        peer->Refuse(QStringLiteral("Dup"));
        return;
    }
    peer->Name = name;
    peer->LoggedIn = true;
    File(peer);

    QStringList welcome{QStringLiteral("Online")};
    welcome += ListLines(peer, false);
    peer->Send(welcome.join(u'\r'));
    ListsChange();
    ToLists(QStringLiteral("LineMe|") + name);
    ToLists(QStringLiteral("pCount|") + QString::number(PlayersOnline()));
}

void LobbyServer::SetChat(LobbyPeer* peer, LobbyPeer::ChatState state)
{
    // A state that changes nothing reaches nobody.
    if (peer->Chat == state)
        return;
    ListsChange();
    peer->Chat = state;
    ToLists(state == LobbyPeer::ChatOff ? QStringLiteral("NoChat|") + peer->Name : ChatLine(peer));
}

void LobbyServer::HostMe(LobbyPeer* peer, const QStringList& f)
{
    if (f.size() < 9)
        return;
    LobbyPeer::Hosting h = peer->Host;
    const bool relayed = f[0].startsWith(u'*');
    h.port = (relayed ? QStringLiteral("*") : QString()) + QString::number(Number(relayed ? f[0].mid(1) : f[0]));
    h.players = Number(f[1]);
    h.round = Number(f[2]);
    for (int k = 0; k < 5; ++k)
        h.options[k] = Number(f[3 + k]);
    h.seats = Number(f[8]);
    QString flags;
    for (int k = 9; k < f.size(); ++k)
        flags = Flags(f[k]).isEmpty() ? flags : f[k];
    QString listed = peer->Name;
    if (flags.contains(u'*'))
        listed.prepend(u'*');
    if (flags.contains(u'#'))
        listed.prepend(u'#');
    const bool renamed = h.listed && h.listedName != listed;
    const QString was = peer->Host.listed ? HostLines(peer) : QString();
    h.listedName = listed;
    h.listed = true;
    // An entry that changes nothing reaches nobody.
    if (HostLines(peer->Address(), h) == was) {
        peer->Host = h;
        File(peer);
        return;
    }
    ListsChange();
    if (renamed)
        ToLists(QStringLiteral("NoHost|") + peer->Host.listedName);
    peer->Host = h;
    File(peer);
    ToLists(HostLines(peer));
}

void LobbyServer::RdBkWi(LobbyPeer* peer, const QStringList& f)
{
    if (f.size() < 3)
        return;
    LobbyPeer::Hosting& h = peer->Host;
    const int black = Number(f[0]), red = Number(f[1]), wild = Number(f[2]);
    if (black == h.black && red == h.red && wild == h.wild)
        return;
    if (h.listed)
        ListsChange();
    h.black = black;
    h.red = red;
    h.wild = wild;
    if (h.listed)
        ToLists(QStringLiteral("RdBkWi|%1|%2|%3|%4").arg(h.listedName).arg(h.black).arg(h.red).arg(h.wild));
}

void LobbyServer::Status(LobbyPeer* peer, const QStringList& f)
{
    if (f.size() < 2)
        return;
    LobbyPeer::Hosting& h = peer->Host;
    h.seated.clear();
    for (int k = 2; k < f.size() && h.seated.size() < 3; ++k)
        h.seated << f[k].left(kNameMax + 3);
    File(peer);
    // The seats are only asked for (Playrs); a status whose numbers change nothing reaches nobody.
    const int players = Number(f[0]), round = Number(f[1]);
    if (players == h.players && round == h.round)
        return;
    if (h.listed)
        ListsChange();
    h.players = players;
    h.round = round;
    if (h.listed)
        ToLists(QStringLiteral("Status|%1|%2|%3").arg(h.listedName).arg(h.players).arg(h.round));
}

void LobbyServer::NoHost(LobbyPeer* peer)
{
    LobbyPeer::Hosting& h = peer->Host;
    if (h.listed) {
        ListsChange();
        ToLists(QStringLiteral("NoHost|") + h.listedName);
    }
    h = LobbyPeer::Hosting{};
    File(peer);
    // Its players learn it from NoHost, as when it goes; it answers none of its relays now.
    peer->Relays.Clear();
    WatchRelays(peer);
}

void LobbyServer::Hoster(LobbyPeer* peer, const QString& player)
{
    // Its own game first, then one it is seated at.
    const QString key = PlayerName::Key(player);
    QString game;
    if (const LobbyPeer* own = m_byName.value(key); own && own->Host.listed)
        game = own->Host.listedName;
    else if (const auto seat = m_bySeat.constFind(key); seat != m_bySeat.cend())
        game = seat->first()->Host.listedName;
    // The name is echoed no longer than a listed name may be (25 characters: a name with its
    // marks), so that an answer is short however long the question.
    peer->Answer(QStringLiteral("Hoster|") + player.left(kListedMax) + u'|' + game, ShedAbove);
}

void LobbyServer::GameOn(LobbyPeer* peer, const QStringList& f, qint64 size)
{
    const bool toHost = f.value(1) == QLatin1String("Host");
    if (f.size() < 3 || (!toHost && f[1] != QLatin1String("Client"))) {
        Charge(peer, peer->Allow.talk, 1);
        return;
    }
    if (toHost)
        FromPlayer(peer, f, size);
    else
        FromHost(peer, f, size);
}

void LobbyServer::FromPlayer(LobbyPeer* player, const QStringList& f, qint64 size)
{
    // The kinds are read as the programs read them, whatever their case.
    const bool request = PlayerName::Same(f[2], QStringLiteral("Connect"));
    const bool leave = PlayerName::Same(f[2], QStringLiteral("Disconnect"));
    // A request or a leave makes the host open or close a bridge and answer it over its own link:
    // it costs the asker a lobby line, whatever becomes of it, and the host's answer is free.
    if (request || leave)
        Charge(player, player->Allow.talk, 1);
    // Only a listed host is asked: one that stopped hosting answers nothing.
    LobbyPeer* const host = m_byListed.value(PlayerName::Key(f[0]));
    if (!host || host == player) {
        if (!request && !leave)
            Charge(player, player->Allow.talk, 1);
        NotOnline(player, f[0]);
        return;
    }
    const QString name = NameKey(player);
    if (request) {
        if (host->Relays.Request(name) == RelayBook::Asked::Passed)
            PassRequest(player, host);
        return;
    }
    if (leave) {
        if (host->Relays.Leave(name, LineAllowance::NowMs() + AnswerWait))
            HostToldOfEnd(host, player);
        return;
    }
    // A game line costs its bytes, passed on or not: one thrown away is read all the same.
    if (!host->Relays.PlayerLine(name)) {
        Charge(player, player->Allow.relay, size);
        return;
    }
    Carry(player, host, QStringLiteral("GameOn|") + ListedOrName(player) + u'|' + f.mid(1).join(u'|'), player->Allow.relay);
}

void LobbyServer::FromHost(LobbyPeer* host, const QStringList& f, qint64 size)
{
    // The player as the host knows it; a relay of one who went is found by the name alone.
    const QString key = PlayerName::Key(f[0]);
    LobbyPeer* player = m_byListed.value(key);
    if (!player)
        player = m_byName.value(key);
    if (player == host) {
        Charge(host, host->Allow.talk, 1);
        NotOnline(host, f[0]);
        return;
    }
    const QString name = player ? NameKey(player) : key;
    if (PlayerName::Same(f[2], QStringLiteral("Disconnect"))) {
        // Only the word that ends a relay is free: the player paid for its request or leave.
        bool passed = false;
        switch (host->Relays.Disconnect(name, &passed)) {
        case RelayBook::HostWord::Ended:
            if (player) {
                player->Send(QStringLiteral("GameOn|") + ListedOrName(host) + QStringLiteral("|Client|Disconnect"));
                if (player->Congested())
                    host->HoldFor(player, HoldLimit);
            }
            return;
        case RelayBook::HostWord::Answered:
            if (passed) {
                if (player)
                    PassRequest(player, host);
                else
                    host->Relays.Forget(name);
            }
            WatchRelays(host);
            return;
        case RelayBook::HostWord::Stray:
            break;
        }
    } else if (player && host->Relays.HostLine(name)) {
        // What only the lobby can vouch for (the host's letter) it writes itself from the connection.
        const QString rest = PlayerName::Same(f[2], QStringLiteral("Connected"))
                                 ? QStringLiteral("Client|Connected|") + Letter(host)
                                 : f.mid(1).join(u'|');
        Carry(host, player, QStringLiteral("GameOn|") + ListedOrName(host) + u'|' + rest, host->Allow.serve);
        return;
    }
    // A line of a relay that is closing is the old relay's, sent before the host had word of its
    // end: dropped without a word, whoever is online.
    if (!player && !host->Relays.Closing(name)) {
        Charge(host, host->Allow.talk, 1);
        NotOnline(host, f[0]);
        return;
    }
    Charge(host, host->Allow.serve, size);
}

void LobbyServer::Carry(LobbyPeer* from, LobbyPeer* to, const QString& line, LineAllowance& way)
{
    to->Send(line);
    // Each way is charged as delivered and waits, for a while, for a reader that falls behind.
    Charge(from, way, line.size() + 1);
    if (to->Congested())
        from->HoldFor(to, HoldLimit);
}

void LobbyServer::NotOnline(LobbyPeer* peer, const QString& name)
{
    peer->Answer(QStringLiteral("GameOn|") + name.left(kListedMax) + QStringLiteral(" is not online|Error|Relay"), ShedAbove);
}

void LobbyServer::PassRequest(LobbyPeer* player, LobbyPeer* host)
{
    // What only the lobby can vouch for (the joiner's address and letter) it writes itself from
    // the connection; whatever the player put there is dropped. A host gives a kept seat back by
    // that address.
    host->Send(QStringLiteral("GameOn|") + ListedOrName(player) + QStringLiteral("|Host|Connect|") + player->Address() + u'|'
               + Letter(player));
}

void LobbyServer::HostToldOfEnd(LobbyPeer* host, const LobbyPeer* player)
{
    host->Send(QStringLiteral("GameOn|") + ListedOrName(player) + QStringLiteral("|Host|Disconnect"));
    WatchRelays(host);
}

void LobbyServer::WatchRelays(LobbyPeer* host)
{
    const std::optional<qint64> next = host->Relays.NextDeadline();
    host->RelaysDueIn(next ? std::max<qint64>(0, *next - LineAllowance::NowMs()) : -1);
}

void LobbyServer::RelaysDue(LobbyPeer* host)
{
    // The host never answered: each request that waited goes now.
    for (const QString& name : host->Relays.Expire(LineAllowance::NowMs())) {
        if (LobbyPeer* player = m_byName.value(name))
            PassRequest(player, host);
        else
            host->Relays.Forget(name);
    }
    WatchRelays(host);
}

QString LobbyServer::Letter(const LobbyPeer* peer)
{
    return peer->Letter().isEmpty() ? QStringLiteral("A") : peer->Letter();
}

void LobbyServer::EndRelay(LobbyPeer* a, LobbyPeer* b)
{
    for (LobbyPeer* const host : {a, b}) {
        LobbyPeer* const player = host == a ? b : a;
        if (!host->Relays.Cut(NameKey(player), LineAllowance::NowMs() + AnswerWait))
            continue;
        HostToldOfEnd(host, player);
        player->Send(QStringLiteral("GameOn|") + ListedOrName(host) + QStringLiteral("|Client|Disconnect"));
        return;
    }
}

QString LobbyServer::NameKey(LobbyPeer* peer) const
{
    const auto filed = m_filed.constFind(peer);
    return filed != m_filed.cend() ? filed->name : PlayerName::Key(peer->Name);
}

QString LobbyServer::ListedOrName(const LobbyPeer* peer)
{
    return peer->Host.listed ? peer->Host.listedName : peer->Name;
}

void LobbyServer::File(LobbyPeer* peer)
{
    Unfile(peer);
    if (!peer->LoggedIn)
        return;
    Filed& filed = m_filed[peer];
    filed.name = PlayerName::Key(peer->Name);
    m_byName.insert(filed.name, peer);
    if (!peer->Host.listed)
        return;
    filed.listed = PlayerName::Key(peer->Host.listedName);
    m_byListed.insert(filed.listed, peer);
    for (const QString& seat : peer->Host.seated) {
        const QString key = PlayerName::Key(SeatName(seat));
        if (filed.seats.contains(key))
            continue;
        filed.seats << key;
        m_bySeat[key].append(peer);
    }
}

void LobbyServer::Unfile(LobbyPeer* peer)
{
    const auto filed = m_filed.constFind(peer);
    if (filed == m_filed.cend())
        return;
    // One name once: no other client is filed under these.
    m_byName.remove(filed->name);
    if (!filed->listed.isEmpty())
        m_byListed.remove(filed->listed);
    for (const QString& key : filed->seats) {
        const auto seat = m_bySeat.find(key);
        seat->removeOne(peer);
        if (seat->isEmpty())
            m_bySeat.erase(seat);
    }
    m_filed.erase(filed);
}

QString LobbyServer::IndexDisagreement() const
{
    qsizetype loggedIn = 0, listed = 0, seats = 0;
    for (LobbyPeer* p : m_peers) {
        const auto filed = m_filed.constFind(p);
        if (!p->LoggedIn) {
            if (filed != m_filed.cend())
                return QStringLiteral("a client not logged in is filed");
            continue;
        }
        ++loggedIn;
        if (filed == m_filed.cend())
            return QStringLiteral("%1 is not filed").arg(p->Name);
        const QString name = PlayerName::Key(p->Name);
        if (filed->name != name || m_byName.value(name) != p)
            return QStringLiteral("%1 is not found by its name").arg(p->Name);
        if (!p->Host.listed) {
            if (!filed->listed.isEmpty() || !filed->seats.isEmpty())
                return QStringLiteral("%1 is filed as a listed host, and is none").arg(p->Name);
            continue;
        }
        ++listed;
        const QString key = PlayerName::Key(p->Host.listedName);
        if (filed->listed != key || m_byListed.value(key) != p)
            return QStringLiteral("%1 is not found by its listed name %2").arg(p->Name, p->Host.listedName);
        QStringList keys;
        for (const QString& seat : p->Host.seated) {
            const QString seatKey = PlayerName::Key(SeatName(seat));
            if (!keys.contains(seatKey))
                keys << seatKey;
        }
        if (QSet<QString>(keys.cbegin(), keys.cend()) != QSet<QString>(filed->seats.cbegin(), filed->seats.cend()))
            return QStringLiteral("%1 is filed under other seats than its status gives").arg(p->Name);
        for (const QString& seatKey : keys) {
            if (!m_bySeat.value(seatKey).contains(p))
                return QStringLiteral("%1 is not found by its seat %2").arg(p->Name, seatKey);
        }
        seats += keys.size();
    }
    // Nothing more is filed than the clients above.
    if (m_filed.size() != loggedIn || m_byName.size() != loggedIn)
        return QStringLiteral("%1 filed and %2 by name, for %3 logged in").arg(m_filed.size()).arg(m_byName.size()).arg(loggedIn);
    if (m_byListed.size() != listed)
        return QStringLiteral("%1 by listed name, for %2 listed").arg(m_byListed.size()).arg(listed);
    qsizetype bySeat = 0;
    for (const QList<LobbyPeer*>& at : m_bySeat) {
        if (at.isEmpty())
            return QStringLiteral("a seat is filed with nobody at it");
        bySeat += at.size();
    }
    if (bySeat != seats)
        return QStringLiteral("%1 by seat, for %2 seats").arg(bySeat).arg(seats);
    return {};
}

LobbyPeer* LobbyServer::ByName(const QString& name) const
{
    return m_byName.value(PlayerName::Key(name));
}

LobbyPeer* LobbyServer::ByListedName(const QString& listed) const
{
    return m_byListed.value(PlayerName::Key(listed));
}

QString LobbyServer::HostLines(const QString& address, const LobbyPeer::Hosting& h)
{
    QStringList f{QStringLiteral("HostMe"), h.listedName, address + u':' + h.port,
                  QString::number(h.players), QString::number(h.round)};
    for (int o : h.options)
        f << QString::number(o);
    f << QString::number(h.seats);
    return f.join(u'|') + QStringLiteral("\rRdBkWi|%1|%2|%3|%4").arg(h.listedName).arg(h.black).arg(h.red).arg(h.wild);
}

QString LobbyServer::ChatLine(const LobbyPeer* peer)
{
    return (peer->Chat == LobbyPeer::ChatHidden ? QStringLiteral("ChatNo|") : QStringLiteral("ChatMe|")) + peer->Name;
}
