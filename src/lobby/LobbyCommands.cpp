#include "loginwindow/Login.h"

#include <QPainter>
#include <QPixmap>

#include "assets/Assets.h"
#include "gamewindow/Game.h"
#include "loginwindow/ListBox.h"
#include "lobby/LobbyText.h"
#include "protocol/LineFields.h"
#include "protocol/PlixSocket.h"
#include "shell/MenuItem.h"
#include "shell/znkGlobals.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The lobby's lines: the players and hosts lists, chat and pages. Everything here comes from
// outside: each branch checks its line's form first and ignores a line that fails.

namespace {

constexpr int kNameLimit = 24;      // names of this length or longer are refused
constexpr int kHostMeLimit = 66;
constexpr int kStatusLimit = 30;

enum HostColumn {
    ShownName = 0, PlayersCol, RoundCol, AddressCol, FirstOptionCol, BlackCol = 9, RedCol = 10, WildCol = 11
};

QString RoundText(const QString& field)
{
    const int round = znkGlobals::LeadingNumber(field);
    return round == 0 ? QStringLiteral("New") : QString::number(round);
}

} // namespace

int Login::GetHostIdx(const QString& name) const
{
    const int shown = m_onlineHosts->FindRow(ShownName, name);
    const int locked = name.startsWith(u'#') ? m_onlineHosts->FindRow(ShownName, name.mid(1)) : -1;
    return (shown < 0 || (locked >= 0 && locked < shown)) ? locked : shown;
}

int Login::GetOnlineIdx(const QString& name) const
{
    return m_onlinePlayers->FindRow(1, name);
}

QString Login::ListedName(int row) const
{
    const QString shown = m_onlineHosts->Cell(row, ShownName);
    return m_onlineHosts->HasRowPicture(row) ? u'#' + shown : shown;
}

QPixmap Login::SmallLock() const
{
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

void Login::PlixSock_CmdReceived(const QString& command, const QString& data)
{
    using namespace znkGlobals;
    const QString d = data.mid(1);

    if (command == QLatin1String("Online")) {
        LobbyOnline();
    } else if (command == QLatin1String("LineMe")) {
        if (d.isEmpty() || d.size() >= kNameLimit || GetOnlineIdx(d) >= 0)
            return;
        m_onlinePlayers->AddRow({QString(), d});
    } else if (command == QLatin1String("NoLine")) {
        if (d.isEmpty() || d.size() >= kNameLimit)
            return;
        const int row = GetOnlineIdx(d);
        if (row >= 0)
            m_onlinePlayers->removeRow(row);
        if (isHost)
            DisconnectProxySock(d);
    } else if (command == QLatin1String("HostMe")) {
        LobbyHostMe(d);
    } else if (command == QLatin1String("NoHost")) {
        if (d.isEmpty() || d.size() >= kNameLimit)
            return;
        const int row = GetHostIdx(d);
        if (row >= 0)
            m_onlineHosts->removeRow(row);
        LobbyHostGone(d);
    } else if (command == QLatin1String("Status")) {
        const LineFields f(d);
        if (f.Count() != 3 || d.size() >= kStatusLimit)
            return;
        const int row = GetHostIdx(f.Text(1));
        if (row < 0)
            return;
        // The seat count is replaced, " of " and the seats offered stay.
        const QString old = m_onlineHosts->Cell(row, PlayersCol);
        const qsizetype of = old.indexOf(QLatin1String(" of "));
        m_onlineHosts->SetCell(row, PlayersCol, LobbyText::Number(f.Text(2)) + (of >= 0 ? old.mid(of) : old.mid(1)));
        m_onlineHosts->SetCell(row, RoundCol, RoundText(f.Text(3)));
        if (row == m_onlineHosts->ListIndex()) {
            for (int r = 0; r < 3; ++r)
                m_hostOptions->SetCell(r, 0, QString());
            m_plixSock->Send(QStringLiteral("Playrs|") + ListedName(row));
        }
    } else if (command == QLatin1String("RdBkWi")) {
        const LineFields f(d);
        if (f.Count() != 4)
            return;
        const int row = GetHostIdx(f.Text(1));
        if (row < 0)
            return;
        m_onlineHosts->SetCell(row, BlackCol, f.Text(2));
        m_onlineHosts->SetCell(row, RedCol, f.Text(3));
        const int wild = LeadingNumber(f.Text(4));
        if (wild >= 0 && wild <= 2)
            m_onlineHosts->SetCell(row, WildCol, QString::number(wild));
        if (row == m_onlineHosts->ListIndex())
            OnlineHosts_Change();
    } else if (command == QLatin1String("Playrs")) {
        const LineFields f(d);
        const int row = m_onlineHosts->ListIndex();
        if (row < 0 || ListedName(row) != f.Text(1))
            return;
        for (int r = 0; r < 3; ++r)
            m_hostOptions->SetCell(r, 0, f.Text(2 + r));
    } else if (command == QLatin1String("Hoster")) {
        const LineFields f(d);
        const int row = m_onlinePlayers->ListIndex();
        if (row >= 0 && m_onlinePlayers->Cell(row, 1) == f.Text(1))
            m_onlineHosts->SetListIndex(GetHostIdx(f.Text(2)));
        m_onlinePlayers->SetListIndex(-1);
    } else if (command == QLatin1String("ChatMe")) {
        if (d.isEmpty())
            return;
        const qsizetype bar = d.indexOf(u'|');
        if (bar < 0) {
            const int row = GetOnlineIdx(d);
            if (row >= 0)
                m_onlinePlayers->SetRowPicture(row, Assets::Smiley());
        } else if (ChatMenu()->TagNumber() == 0) {
            m_plixChat->Add(u'[' + d.left(bar) + QStringLiteral("] ") + d.mid(bar + 1));
        }
    } else if (command == QLatin1String("NoChat") || command == QLatin1String("ChatNo")) {
        const int row = d.isEmpty() ? -1 : GetOnlineIdx(d);
        if (row >= 0)
            m_onlinePlayers->SetRowPicture(row, command == QLatin1String("ChatNo") ? m_smileyGray.get() : nullptr);
    } else if (command == QLatin1String("Pageer")) {
        if (!d.isEmpty())
            Game::Instance()->Chat()->Add(QStringLiteral("*Page received from: ") + d);
    } else if (command == QLatin1String("pCount")) {
        m_onlinePlayers->SetHeading(0, LeadingNumber(d) == 0 ? QStringLiteral(" ") : d);
    } else if (command == QLatin1String("GameOn")) {
        LobbyGameOn(d);
    } else if (command == QLatin1String("AdChat")) {
        m_plixChat->Add(d);
    }
}

void Login::LobbyHostMe(const QString& d)
{
    using namespace znkGlobals;
    const LineFields f(d);
    if (f.Count() != 10 || d.size() >= kHostMeLimit)
        return;
    const QString listed = f.Text(1);
    int row = GetHostIdx(listed);
    bool own = false;
    if (row < 0) {
        QString name = listed;
        if (name.startsWith(u'#'))
            name.remove(0, 1);
        if (name.startsWith(u'*'))
            name.remove(0, 1);
        if (isHost && name == m_hostName->text().trimmed()) {
            own = true;
            const QString address = f.Text(2);
            const QString where = LeadingNumber(LobbyText::PortPart(address)) == 0
                                      ? QStringLiteral("Server")
                                      : LobbyText::AddressPart(address) + u':' + LobbyText::PortPart(address);
            Game::Instance()->Chat()->Add(QStringLiteral("*Online Host Started on [") + where + u']');
        }
        const bool locked = listed.startsWith(u'#');
        m_onlineHosts->AddRow({locked ? listed.mid(1) : listed});
        row = GetHostIdx(listed);
        if (locked) {
            const QPixmap lock = SmallLock();
            m_onlineHosts->SetRowPicture(row, &lock);
        }
    }
    m_onlineHosts->SetCell(row, PlayersCol, LobbyText::Number(f.Text(3)) + QStringLiteral(" of ")
                                                + LobbyText::Number(f.Text(10)));
    m_onlineHosts->SetCell(row, RoundCol, RoundText(f.Text(4)));
    m_onlineHosts->SetCell(row, AddressCol, f.Text(2));
    for (int k = 0; k < 5; ++k)
        m_onlineHosts->SetCell(row, FirstOptionCol + k, LobbyText::Number(f.Text(5 + k)));
    if (own) {
        m_onlineHosts->SetListIndex(GetHostIdx(listed));
        if (PlayerCount() > 1)
            SendStatus();
    }
}
