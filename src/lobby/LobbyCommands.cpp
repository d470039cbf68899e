/*
 * Decodes each lobby line by its command kind and updates the window's players list, hosts list,
 * host details, lobby chat and table chat. A host row is stored under its shown name, and a locked
 * host's listed name adds a leading '#'. GetHostIdx and ListedName convert between the two forms.
 * Lines that are too long, have the wrong field count or name no known row are dropped. A Status
 * for the selected host triggers a Playrs request, and the answer fills HostOptions only if it
 * still names the selected host.
 */
#include "lobby/LobbyClient.h"

#include <QPainter>
#include <QPixmap>

#include "assets/Assets.h"
#include "lobby/LobbyLine.h"
#include "lobby/LobbyText.h"
#include "lobby/LobbyWindow.h"
#include "protocol/LineFields.h"
#include "protocol/PlixSocket.h"
#include "shell/MenuItem.h"
#include "shell/PlayerName.h"
#include "shell/znkGlobals.h"
#include "widgets/ListBox.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The lobby's lines: the players and hosts lists, chat and pages. Everything here comes from
// outside: each branch checks its line's form first and ignores a line that fails.

namespace {

constexpr int kNameLimit = 24;      // names of this length or longer are refused
// These bounds apply to the whole data length of the line: a HostMe of 66 or more characters is
// ignored.
constexpr int kHostMeLimit = 66;
constexpr int kStatusLimit = 30;

enum HostColumn {
    // The five option columns start at FirstOptionCol (4) and run to 8, followed by the black, red
    // and wild columns.
    ShownName = 0, PlayersCol, RoundCol, AddressCol, FirstOptionCol, BlackCol = 9, RedCol = 10, WildCol = 11
};

QString RoundText(const QString& field)
{
    // A round of 0 shows as "New"; for example, "3" shows as "3".
    const int round = znkGlobals::LeadingNumber(field);
    return round == 0 ? QStringLiteral("New") : QString::number(round);
}

} // namespace

int LobbyClient::GetHostIdx(const QString& name) const
{
    const int shown = m_window.OnlineHosts()->FindRow(ShownName, name);
    const int locked = name.startsWith(u'#') ? m_window.OnlineHosts()->FindRow(ShownName, name.mid(1)) : -1;
    // "#Bob" can match a row shown literally as "#Bob" or a locked row shown as "Bob". When both
    // exist, the earlier row wins: shown at 5 and locked at 2 gives 2.
    return (shown < 0 || (locked >= 0 && locked < shown)) ? locked : shown;
}

int LobbyClient::GetOnlineIdx(const QString& name) const
{
    return m_window.OnlinePlayers()->FindRow(1, name);
}

QString LobbyClient::ListedName(int row) const
{
    const QString shown = m_window.OnlineHosts()->Cell(row, ShownName);
    // A row picture marks a locked host, so its listed name gets the leading '#' back.
    return m_window.OnlineHosts()->HasRowPicture(row) ? u'#' + shown : shown;
}

QPixmap LobbyClient::SmallLock() const
{
    // A 17-pixel square, left transparent when the lock asset is missing.
    const int side = 17;
    QPixmap lock(side, side);
    lock.fill(Qt::transparent);
    if (const QPixmap* picture = Assets::Lock(); picture && !picture->isNull()) {
        QPainter g(&lock);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawPixmap(QRect(0, 0, side, side), *picture);
    }
    return lock;
}

void LobbyClient::PlixSock_CmdReceived(const QString& command, const QString& data)
{
    using namespace znkGlobals;
    using Kind = LobbyLine::Kind;
    // The first character of data is a separator and is dropped.
    const QString d = data.mid(1);
    ListBox* const players = m_window.OnlinePlayers();
    ListBox* const hosts = m_window.OnlineHosts();

    const Kind kind = LobbyLine::KindOf(command);
    switch (kind) {
    case Kind::Online:
        LobbyOnline();
        break;
    case Kind::LineMe:
        // A name already listed is not added twice.
        if (d.isEmpty() || d.size() >= kNameLimit || GetOnlineIdx(d) >= 0)
            return;
        players->AddRow({QString(), d});
        break;
    case Kind::NoLine: {
        if (d.isEmpty() || d.size() >= kNameLimit)
            return;
        const int row = GetOnlineIdx(d);
        if (row >= 0)
            players->removeRow(row);
        // When a player leaves the lobby, a host also closes that player's relay bridge.
        if (isHost)
            DisconnectProxySock(d);
        break;
    }
    case Kind::HostMe:
        LobbyHostMe(d);
        break;
    case Kind::NoHost: {
        if (d.isEmpty() || d.size() >= kNameLimit)
            return;
        const int row = GetHostIdx(d);
        if (row >= 0)
            hosts->removeRow(row);
        LobbyHostGone(d);
        break;
    }
    case Kind::Status: {
        const LineFields f(d);
        if (f.Count() != 3 || d.size() >= kStatusLimit)
            return;
        const int row = GetHostIdx(f.Text(1));
        if (row < 0)
            return;
        // The seat count is replaced, " of " and the seats offered stay.
        const QString old = hosts->Cell(row, PlayersCol);
        // "2 of 4" with a new count of 3 becomes "3 of 4". Without " of ", the new count replaces
        // only the first character.
        const qsizetype of = old.indexOf(QLatin1String(" of "));
        hosts->SetCell(row, PlayersCol, LobbyText::Number(f.Text(2)) + (of >= 0 ? old.mid(of) : old.mid(1)));
        hosts->SetCell(row, RoundCol, RoundText(f.Text(3)));
        ShowRoundOf(row);
        // For the selected host, the three player rows are emptied and asked for again.
        if (row == hosts->ListIndex()) {
            for (int r = 0; r < 3; ++r)
                m_window.HostOptions()->SetCell(r, 0, QString());
            m_window.PlixSock()->Send(QStringLiteral("Playrs|") + ListedName(row));
        }
        break;
    }
    case Kind::RdBkWi: {
        const LineFields f(d);
        if (f.Count() != 4)
            return;
        const int row = GetHostIdx(f.Text(1));
        if (row < 0)
            return;
        hosts->SetCell(row, BlackCol, f.Text(2));
        hosts->SetCell(row, RedCol, f.Text(3));
        const int wild = LeadingNumber(f.Text(4));
        // A wild value outside 0 to 2 leaves the old cell as it was.
        if (wild >= 0 && wild <= 2)
            hosts->SetCell(row, WildCol, QString::number(wild));
        if (row == hosts->ListIndex())
            OnlineHosts_Change();
        break;
    }
    case Kind::Playrs: {
        const LineFields f(d);
        const int row = hosts->ListIndex();
        // An answer for a host that is no longer selected is ignored.
        if (row < 0 || !PlayerName::Same(ListedName(row), f.Text(1)))
            return;
        for (int r = 0; r < 3; ++r)
            m_window.HostOptions()->SetCell(r, 0, f.Text(2 + r));
        break;
    }
    case Kind::Hoster: {
        const LineFields f(d);
        const int row = players->ListIndex();
        // The host row is selected only when the line names the selected player, but the player
        // selection is cleared either way.
        if (row >= 0 && PlayerName::Same(players->Cell(row, 1), f.Text(1)))
            hosts->SetListIndex(GetHostIdx(f.Text(2)));
        players->SetListIndex(-1);
        break;
    }
    case Kind::ChatMe: {
        if (d.isEmpty())
            return;
        // Without a bar, the line marks a player's chat as on. With a bar, it is "name|text",
        // shown only while the chat menu's tag is 0.
        const qsizetype bar = d.indexOf(u'|');
        if (bar < 0) {
            const int row = GetOnlineIdx(d);
            if (row >= 0)
                players->SetRowPicture(row, Assets::Smiley());
        } else if (m_window.ChatMenu()->TagNumber() == 0) {
            m_window.PlixChat()->Add(u'[' + d.left(bar) + QStringLiteral("] ") + d.mid(bar + 1));
        }
        break;
    }
    case Kind::NoChat:
    case Kind::ChatNo: {
        const int row = d.isEmpty() ? -1 : GetOnlineIdx(d);
        if (row >= 0)
            players->SetRowPicture(row, kind == Kind::ChatNo ? m_smileyGray.get() : nullptr);
        break;
    }
    case Kind::Pageer:
        if (!d.isEmpty())
            m_window.TableChat()->Add(QStringLiteral("*Page received from: ") + d);
        break;
    case Kind::PCount:
        // A count of 0 leaves a blank heading.
        players->SetHeading(0, LeadingNumber(d) == 0 ? QStringLiteral(" ") : d);
        break;
    case Kind::GameOn:
        LobbyGameOn(d);
        break;
    case Kind::AdChat:
        m_window.PlixChat()->Add(d);
        break;
    case Kind::Unknown:
        break;
    }
}

void LobbyClient::LobbyHostMe(const QString& d)
{
    using namespace znkGlobals;
    ListBox* const hosts = m_window.OnlineHosts();
    const LineFields f(d);
    // The ten fields are the listed name, address, players, round, five options and seats offered.
    if (f.Count() != 10 || d.size() >= kHostMeLimit)
        return;
    const QString listed = f.Text(1);
    int row = GetHostIdx(listed);
    bool own = false;
    if (row < 0) {
        QString name = listed;
        // '#' and then '*' are stripped before comparing with this table's host name: "#*Ann"
        // becomes "Ann".
        if (name.startsWith(u'#'))
            name.remove(0, 1);
        if (name.startsWith(u'*'))
            name.remove(0, 1);
        if (isHost && PlayerName::Same(name, m_window.HostName()->text().trimmed())) {
            own = true;
            const QString address = f.Text(2);
            // A port whose leading number is 0 is shown as "Server" instead of address:port.
            const QString where = LeadingNumber(LobbyText::PortPart(address)) == 0
                                      ? QStringLiteral("Server")
                                      : LobbyText::AddressPart(address) + u':' + LobbyText::PortPart(address);
            m_window.TableChat()->Add(QStringLiteral("*Online Host Started on [") + where + u']');
        }
        const bool locked = listed.startsWith(u'#');
        hosts->AddRow({locked ? listed.mid(1) : listed});
        // The row is looked up again after adding, rather than assumed to be the last one.
        row = GetHostIdx(listed);
        if (locked) {
            const QPixmap lock = SmallLock();
            hosts->SetRowPicture(row, &lock);
        }
    }
    // The players column reads "N of M", with M the seats offered in field 10.
    hosts->SetCell(row, PlayersCol, LobbyText::Number(f.Text(3)) + QStringLiteral(" of ")
                                        + LobbyText::Number(f.Text(10)));
    hosts->SetCell(row, RoundCol, RoundText(f.Text(4)));
    ShowRoundOf(row);
    hosts->SetCell(row, AddressCol, f.Text(2));
    for (int k = 0; k < 5; ++k)
        hosts->SetCell(row, FirstOptionCol + k, LobbyText::Number(f.Text(5 + k)));
    if (own) {
        hosts->SetListIndex(GetHostIdx(listed));
        // Once the lobby lists this table, it is selected, and the status is sent if more than one
        // player sits at it.
        if (PlayerCount() > 1)
            SendStatus();
    }
}
