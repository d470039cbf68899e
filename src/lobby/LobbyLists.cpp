/*
 * Handles the lobby's player and host lists and the selected host's rule panel. Picking a player
 * selects that player's host, or asks the lobby which host it is. Picking a host fills the join
 * address, and the HostOptions rows are built from the host row's columns 1 to 11. Values that are
 * not part of the cell text, namely the wild book rule and the current round, are kept as cell
 * tags. HostOptions_CellTextPaint reads those tags back to colour the Books, Threes, Rounds and
 * black/red rows.
 */
#include "lobby/LobbyClient.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>

#include "lobby/LobbyText.h"
#include "lobby/LobbyWindow.h"
#include "protocol/PlixSocket.h"
#include "shell/znkGlobals.h"
#include "widgets/ListBox.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

// The lobby lists: what selecting a player or a host does, and the selected host's details.

namespace {

constexpr int kJoinTab = 0;
// These are row indexes in HostOptions. They have to match the row order the rule loop fills.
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
    // Each piece moves x by its advance width, so consecutive calls draw the pieces side by side.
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

void LobbyClient::OnlinePlayers_Open()
{
    m_window.OnlinePlayers()->SetColumnAlignment(0, Qt::AlignHCenter);
    // Only the names sort the list.
    m_window.OnlinePlayers()->horizontalHeader()->setSectionsClickable(false);
}

void LobbyClient::OnlineHosts_Open()
{
    m_window.OnlineHosts()->SetColumnAlignment(1, Qt::AlignHCenter);
    m_window.OnlineHosts()->SetColumnAlignment(2, Qt::AlignHCenter);
    m_window.OnlineHosts()->horizontalHeader()->setSectionsClickable(false);
}

void LobbyClient::HostOptions_Open()
{
    m_window.HostOptions()->SetColumnAlignmentOffset(1, 4);
    m_window.HostOptions()->SetColumnAlignmentOffset(2, 4);
}

void LobbyClient::OnlinePlayers_Change()
{
    ListBox* const players = m_window.OnlinePlayers();
    const int row = players->ListIndex();
    // With no row selected, nothing is looked up and focus returns to chat.
    if (row < 0) {
        m_window.PlixChat()->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString name = players->Cell(row, 1);
    // A player may be listed as a host under the plain name or with '*' in front. When neither is
    // found, the lobby is asked with "Hoster|name".
    int host = GetHostIdx(name);
    if (host < 0)
        host = GetHostIdx(u'*' + name);
    if (host < 0) {
        m_window.PlixSock()->Send(QStringLiteral("Hoster|") + name);
        return;
    }
    m_window.OnlineHosts()->SetListIndex(host);
    // The host is selected and the player selection is cleared, which re-enters this handler with
    // row -1.
    players->SetListIndex(-1);
    m_window.PlixChat()->setFocus(Qt::OtherFocusReason);
}

void LobbyClient::OnlineHosts_Change()
{
    using znkGlobals::LeadingNumber;
    ListBox* const hosts = m_window.OnlineHosts();
    ListBox* const options = m_window.HostOptions();
    const int row = hosts->ListIndex();
    const bool selected = row >= 0;
    // The join address is filled only on the join tab before joining. It is shown masked, and a
    // starred port becomes ":0" through JoinAddress.
    if (m_window.ConnectPanel()->Value() == kJoinTab && m_window.JoinButton()->text() == QLatin1String("Join")) {
        if (selected) {
            m_window.JoinIP()->setEchoMode(QLineEdit::Password);
            m_window.JoinIP()->setText(LobbyText::JoinAddress(hosts->Cell(row, 3)));
        } else {
            m_window.JoinIP()->clear();
            m_window.JoinIP()->setEchoMode(QLineEdit::Normal);
        }
    }
    // Row r takes host column 4 + r: for example, row 0 reads column 4. Columns 0 are blanked, and
    // a cleared selection blanks column 2.
    for (int r = 0; r <= znkGlobals::DiscardsRule; ++r) {
        options->SetCell(r, 0, QString());
        options->SetCell(
            r, 2, selected ? znkGlobals::RuleItemText(r, LeadingNumber(hosts->Cell(row, 4 + r))) : QString());
    }
    // Columns 9 and 10 are stored one lower than shown, so 1 and 2 display as "2/3". The widening
    // to qint64 keeps the + 1 from overflowing.
    options->SetCell(kBlackRedRow, 2,
                     selected ? QString::number(qint64(LeadingNumber(hosts->Cell(row, 9))) + 1) + u'/'
                                    + QString::number(qint64(LeadingNumber(hosts->Cell(row, 10))) + 1)
                              : QString());
    // What the Books and Rounds rows highlight is no part of their text: kept as their tags.
    options->SetCellTag(kBooksRow, 2, selected ? LeadingNumber(hosts->Cell(row, 11)) : 0);
    // The round tag is set through ShowRoundOf, which also serves updates for a single row.
    ShowRoundOf(row);
    // Seated players are asked for only when column 1 shows more than one.
    if (selected && LeadingNumber(hosts->Cell(row, 1)) > 1)
        m_window.PlixSock()->Send(QStringLiteral("Playrs|") + ListedName(row));
}

void LobbyClient::ShowRoundOf(int row)
{
    ListBox* const hosts = m_window.OnlineHosts();
    // Only the selected row writes the tag. Row -1, with nothing selected, gives tag 0, so the
    // Rounds row is drawn plainly.
    if (row == hosts->ListIndex())
        m_window.HostOptions()->SetCellTag(kRoundsRow, 2, row >= 0 ? znkGlobals::LeadingNumber(hosts->Cell(row, 2)) : 0);
}

bool LobbyClient::HostOptions_MouseDown(int x, int)
{
    // Only the scroll bar takes clicks.
    return x < m_window.HostOptions()->width() - 15;
}

bool LobbyClient::HostOptions_CellTextPaint(QPainter& g, int row, int column, int x, int y)
{
    ListBox* const options = m_window.HostOptions();
    if (column != 2)
        return false;
    const QString text = options->Cell(row, 2);
    const QColor textColour = options->palette().color(QPalette::Text);
    Run run(g, x, y);

    // Only the first two parts are drawn, the second in red. For Books with wild tag 2, "4/5"
    // draws as "4/", a red "5", a black "/" and the wild rule text in green.
    if ((row == kBooksRow || row == kThreesRow || row == kBlackRedRow) && text.contains(u'/')) {
        const QStringList parts = text.split(u'/');
        run.Draw(parts[0] + u'/', textColour);
        run.Draw(parts[1], kRed);
        const int wild = options->CellTag(row, 2);
        if (row == kBooksRow && wild > 0) {
            run.Draw(QStringLiteral("/"), kBlack);
            run.Draw(znkGlobals::RuleItemText(znkGlobals::WildBookRule, wild), kGreen);
        }
        return true;
    }
    // The tag is the 1-based round. For "50/90/120" at round 2, "50/" is drawn plainly, "90" in
    // blue and "/120" in black.
    if (row == kRoundsRow) {
        const int round = options->CellTag(row, 2);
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
