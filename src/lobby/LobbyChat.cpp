/*
 * Handles the lobby chat pane and its entry field, sending the lobby the chat on/off lines and
 * each typed line while online. It also pages a player on Ctrl-click of the players list, spacing
 * pages by a forward-only clock. Finally it builds the grey copy of the smiley picture from the
 * coloured asset, pixel by pixel.
 */
#include "lobby/LobbyClient.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <chrono>

#include "assets/Assets.h"
#include "lobby/LobbyText.h"
#include "lobby/LobbyWindow.h"
#include "protocol/PlixSocket.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"
#include "widgets/ListBox.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The lobby chat, the players' chat pictures and paging.

namespace {

// Seconds on a clock that only moves forward.
double Now()
{
    using namespace std::chrono;
    // A steady clock is used so that changing the wall clock cannot shorten or stretch the wait
    // between pages.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void LobbyClient::DockChatLobby(int choice)
{
    using znkGlobals::isOnline;
    // With choice 0 (on), the pane is reset and then marked "*Chat ON". With any other choice,
    // NoChat is sent before the pane is cleared, and the entry is disabled, which also stops
    // paging.
    if (choice == 0) {
        ClearChat();
        if (isOnline) {
            m_window.PlixChat()->Add(QStringLiteral("*Chat ON"));
            m_window.PlixSock()->Send(QStringLiteral("ChatMe"));
        }
        m_window.PlixSend()->setEnabled(true);
        m_window.PlixSend()->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_window.PlixSend()->setEnabled(false);
    m_window.PlixSend()->clear();
    if (isOnline)
        m_window.PlixSock()->Send(QStringLiteral("NoChat"));
    ClearChat();
    if (isOnline)
        m_window.PlixChat()->Add(QStringLiteral("*Chat OFF"));
}

void LobbyClient::ClearChat()
{
    m_window.PlixChat()->Clear();
    m_window.PlixChat()->TimeStamp = false;
    m_window.PlixChat()->Add(QStringLiteral("ZNK v") + znkGlobals::GetVersion());
    m_window.PlixChat()->TimeStamp = true;
}

void LobbyClient::PlixSend_EnterKey()
{
    const QString text = LobbyText::Chat(m_window.PlixSend()->text()).trimmed();
    m_window.PlixSend()->clear();
    if (text.startsWith(u'#')) {
        // A join password: everyone online would read a chat line, so it stays here.
        m_window.KeepJoinPassword(text.mid(1, 5));
        m_window.PlixChat()->Add(QStringLiteral("*Password kept for the next join"));
        return;
    }
    // A line that is empty after trimming sends nothing.
    if (!text.isEmpty() && znkGlobals::isOnline)
        m_window.PlixSock()->Send(QStringLiteral("ChatMe|") + text);
}

void LobbyClient::PlixChat_Opened()
{
    m_window.PlixChat()->LineLimit = 75;
    m_window.PlixChat()->LineSave = 25;
    // The lobby's chat may come faster than anyone reads it, on the link that carries the relayed
    // tables too: laid out with every line, it would keep their lines waiting.
    m_window.PlixChat()->DrawEvery = 250;
}

bool LobbyClient::PlixChat_KeyDown(const QString&)
{
    // A key pressed in the chat pane moves focus to the entry field.
    m_window.PlixSend()->setFocus(Qt::OtherFocusReason);
    return true;
}

bool LobbyClient::OnlinePlayers_CellClick(int row, int column, int, int)
{
    if (column != 0)
        return false;
    // Paging needs chat on (entry enabled) and Ctrl held; any other click on the first column is
    // still reported as handled.
    if (!m_window.PlixSend()->isEnabled() || !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return true;
    const double now = Now();
    // Pages go only to a row with a picture, and at most one every 10 seconds: a page at t=100
    // sets the due time to 110, so a click at 105 beeps.
    if (m_window.OnlinePlayers()->HasRowPicture(row) && now > m_window.PageDue()) {
        m_window.SetPageDue(now + 10);
        m_window.PlixSock()->Send(QStringLiteral("Pageer|") + m_window.OnlinePlayers()->Cell(row, 1));
    } else {
        Platform::Get().Beep();
    }
    return true;
}

void LobbyClient::MakeSmileyGray()
{
    const QPixmap* smiley = Assets::Smiley();
    if (!smiley || smiley->isNull()) {
        // Without the asset, an empty pixmap is stored, so SmileyGray still returns a non-null
        // pointer.
        m_smileyGray = std::make_unique<QPixmap>();
        return;
    }
    // ARGB32 makes each scanline an array of QRgb, so every pixel can be rewritten in place with
    // its alpha kept.
    QImage img = smiley->toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = LobbyText::Gray(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    m_smileyGray = std::make_unique<QPixmap>(QPixmap::fromImage(img));
}
