#include "loginwindow/Login.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>

#include "loginwindow/ListBox.h"
#include "loginwindow/TabPanel.h"
#include "lobby/LobbyText.h"
#include "protocol/PlixSocket.h"
#include "shell/znkGlobals.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The lobby lists: what selecting a player or a host does, and the selected host's details.

namespace {

constexpr int kJoinTab = 0;
constexpr int kBooksRow = 2, kThreesRow = 3, kRoundsRow = 1, kBlackRedRow = 5;

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kGreen(0x00, 0xAA, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);

// Draws the pieces one after another on the baseline.
class Run
{
public:
    Run(QPainter& g, int x, int y) : m_g(g), m_x(x), m_y(y) {}
    void Draw(const QString& text, const QColor& colour)
    {
        m_g.setPen(colour);
        m_g.drawText(m_x, m_y, text);
        m_x += m_g.fontMetrics().horizontalAdvance(text);
    }

private:
    QPainter& m_g;
    int m_x;
    int m_y;
};

} // namespace

void Login::OnlinePlayers_Open()
{
    m_onlinePlayers->SetColumnAlignment(0, Qt::AlignHCenter);
    // Only the names sort the list.
    m_onlinePlayers->horizontalHeader()->setSectionsClickable(false);
}

void Login::OnlineHosts_Open()
{
    m_onlineHosts->SetColumnAlignment(1, Qt::AlignHCenter);
    m_onlineHosts->SetColumnAlignment(2, Qt::AlignHCenter);
    m_onlineHosts->horizontalHeader()->setSectionsClickable(false);
}

void Login::HostOptions_Open()
{
    m_hostOptions->SetColumnAlignmentOffset(1, 4);
    m_hostOptions->SetColumnAlignmentOffset(2, 4);
}

void Login::OnlinePlayers_Change()
{
    const int row = m_onlinePlayers->ListIndex();
    if (row < 0) {
        m_plixChat->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString name = m_onlinePlayers->Cell(row, 1);
    int host = GetHostIdx(name);
    if (host < 0)
        host = GetHostIdx(u'*' + name);
    if (host < 0) {
        m_plixSock->Send(QStringLiteral("Hoster|") + name);
        return;
    }
    m_onlineHosts->SetListIndex(host);
    m_onlinePlayers->SetListIndex(-1);
    m_plixChat->setFocus(Qt::OtherFocusReason);
}

void Login::OnlineHosts_Change()
{
    using znkGlobals::LeadingNumber;
    const int row = m_onlineHosts->ListIndex();
    const bool selected = row >= 0;
    if (m_connectPanel->Value() == kJoinTab && m_joinButton->text() == QLatin1String("Join")) {
        if (selected) {
            m_joinIP->setEchoMode(QLineEdit::Password);
            m_joinIP->setText(LobbyText::JoinAddress(m_onlineHosts->Cell(row, 3)));
        } else {
            m_joinIP->clear();
            m_joinIP->setEchoMode(QLineEdit::Normal);
        }
    }
    for (int r = 0; r <= znkGlobals::DiscardsRule; ++r) {
        m_hostOptions->SetCell(r, 0, QString());
        m_hostOptions->SetCell(
            r, 2, selected ? znkGlobals::RuleItemText(r, LeadingNumber(m_onlineHosts->Cell(row, 4 + r))) : QString());
    }
    m_hostOptions->SetCell(kBlackRedRow, 2,
                           selected ? QString::number(qint64(LeadingNumber(m_onlineHosts->Cell(row, 9))) + 1) + u'/'
                                          + QString::number(qint64(LeadingNumber(m_onlineHosts->Cell(row, 10))) + 1)
                                    : QString());
    if (selected && LeadingNumber(m_onlineHosts->Cell(row, 1)) > 1)
        m_plixSock->Send(QStringLiteral("Playrs|") + ListedName(row));
}

bool Login::HostOptions_MouseDown(int x, int)
{
    // Only the scroll bar takes clicks.
    return x < m_hostOptions->width() - 15;
}

bool Login::HostOptions_CellTextPaint(QPainter& g, int row, int column, int x, int y)
{
    using znkGlobals::LeadingNumber;
    const int host = m_onlineHosts->ListIndex();
    if (column != 2 || host < 0)
        return false;
    const QString text = m_hostOptions->Cell(row, 2);
    const QColor textColour = m_hostOptions->palette().color(QPalette::Text);
    Run run(g, x, y);

    if ((row == kBooksRow || row == kThreesRow || row == kBlackRedRow) && text.contains(u'/')) {
        const QStringList parts = text.split(u'/');
        run.Draw(parts[0] + u'/', textColour);
        run.Draw(parts[1], kRed);
        const int wild = LeadingNumber(m_onlineHosts->Cell(host, 11));
        if (row == kBooksRow && wild > 0) {
            run.Draw(QStringLiteral("/"), kBlack);
            run.Draw(znkGlobals::RuleItemText(znkGlobals::WildBookRule, wild), kGreen);
        }
        return true;
    }
    if (row == kRoundsRow) {
        const int round = LeadingNumber(m_onlineHosts->Cell(host, 2));
        const QStringList parts = text.split(u'/');
        // A round the rule does not list is drawn plainly.
        if (round <= 0 || round > parts.size() || parts[round - 1].isEmpty())
            return false;
        const QString& minimum = parts[round - 1];
        const qsizetype at = text.indexOf(minimum);
        run.Draw(text.left(at), textColour);
        run.Draw(minimum, kBlue);
        run.Draw(text.mid(at + minimum.size()), kBlack);
        return true;
    }
    return false;
}
