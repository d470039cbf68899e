#include "loginwindow/Login.h"

#include <QPushButton>

#include "protocol/GameLine.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/TabPanel.h"

// The connect panel: which page may be shown, the name carried between pages, and when each
// page's button may be pressed.

namespace {

constexpr int kJoinTab = 0;
constexpr int kHostTab = 1;

bool Reads(const QPushButton* button, const char* caption)
{
    return button->text() == QLatin1String(caption);
}

} // namespace

bool Login::ConnectPanel_MouseDown(int, int)
{
    m_status->setText(QString());
    // A page stays while its connection is busy.
    const bool joining = Reads(m_joinButton, "Leave") || Reads(m_joinButton, "Cancel");
    const bool hosting = Reads(m_hostButton, "Stop");
    if ((m_connectPanel->Value() == kJoinTab && joining) || (m_connectPanel->Value() == kHostTab && hosting)) {
        Platform::Get().Beep();
        return true;
    }
    return false;
}

void Login::ConnectPanel_Change()
{
    m_onlineHosts->SetListIndex(-1);
    if (LastTab == kJoinTab)
        m_hostName->setText(m_joinName->text().trimmed());
    else if (LastTab == kHostTab)
        m_joinName->setText(m_hostName->text().trimmed());
    LastTab = m_connectPanel->Value();
}

bool Login::RefuseName(const QString& name)
{
    // Said here, as a bad port is: the host would only answer "*Invalid player name".
    if (GameLine::Joinable(name))
        return false;
    Platform::Get().Beep();
    m_status->setText(QStringLiteral("Error: Invalid player name (at most 23 letters, \u00DF \u00C6 \u00DE count as two)"));
    return true;
}

bool Login::JoinButton_MouseDown(int, int)
{
    m_status->setText(QString());
    return false;
}

bool Login::HostButton_MouseDown(int, int)
{
    m_status->setText(QString());
    return false;
}

void Login::JoinName_TextChanged()
{
    if (m_joinName->text().trimmed().isEmpty()) {
        m_joinButton->setEnabled(false);
        m_online->setEnabled(false);
        return;
    }
    m_online->setEnabled(true);
    m_joinButton->setEnabled(!m_joinIP->text().isEmpty());
}

void Login::JoinIP_TextChanged()
{
    m_joinButton->setEnabled(!m_joinIP->text().trimmed().isEmpty() && !m_joinName->text().trimmed().isEmpty());
}

void Login::HostName_TextChanged()
{
    const bool named = !m_hostName->text().trimmed().isEmpty();
    m_hostButton->setEnabled(named);
    m_online->setEnabled(named);
}

void Login::JoinIP_GotFocus()
{
    // An address taken from the host list is never shown or edited.
    if (m_onlineHosts->ListIndex() >= 0) {
        m_onlineHosts->SetListIndex(-1);
        return;
    }
    if (m_joinIP->echoMode() != QLineEdit::Normal) {
        m_joinIP->clear();
        m_joinIP->setEchoMode(QLineEdit::Normal);
    }
}

void Login::HostPass_TextChanged()
{
    znkGlobals::HostPassword = m_hostPass->text();
}
