#include "loginwindow/Login.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <chrono>

#include "assets/Assets.h"
#include "loginwindow/ListBox.h"
#include "lobby/LobbyText.h"
#include "protocol/PlixSocket.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The lobby chat, the players' chat pictures and paging.

namespace {

// Seconds on a clock that only moves forward.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void Login::DockChatLobby(int choice)
{
    using znkGlobals::isOnline;
    if (choice == 0) {
        ClearChat();
        if (isOnline) {
            m_plixChat->Add(QStringLiteral("*Chat ON"));
            m_plixSock->Send(QStringLiteral("ChatMe"));
        }
        m_plixSend->setEnabled(true);
        m_plixSend->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_plixSend->setEnabled(false);
    m_plixSend->clear();
    if (isOnline)
        m_plixSock->Send(QStringLiteral("NoChat"));
    ClearChat();
    if (isOnline)
        m_plixChat->Add(QStringLiteral("*Chat OFF"));
}

void Login::ClearChat()
{
    m_plixChat->Clear();
    m_plixChat->TimeStamp = false;
    m_plixChat->Add(QStringLiteral("ZNK v") + znkGlobals::GetVersion());
    m_plixChat->TimeStamp = true;
}

void Login::PlixSend_EnterKey()
{
    const QString text = LobbyText::Chat(m_plixSend->text()).trimmed();
    m_plixSend->clear();
    if (text.startsWith(u'#')) {
        // A join password: everyone online would read a chat line, so it stays here.
        JoinPassword = text.mid(1, 5);
        m_plixChat->Add(QStringLiteral("*Password kept for the next join"));
        return;
    }
    if (!text.isEmpty() && znkGlobals::isOnline)
        m_plixSock->Send(QStringLiteral("ChatMe|") + text);
}

void Login::PlixChat_Opened()
{
    m_plixChat->LineLimit = 75;
    m_plixChat->LineSave = 25;
}

bool Login::PlixChat_KeyDown(const QString&)
{
    m_plixSend->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Login::OnlinePlayers_CellClick(int row, int column, int, int)
{
    if (column != 0)
        return false;
    if (!m_plixSend->isEnabled() || !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return true;
    const double now = Now();
    if (m_onlinePlayers->HasRowPicture(row) && now > LastPage) {
        LastPage = now + 10;
        m_plixSock->Send(QStringLiteral("Pageer|") + m_onlinePlayers->Cell(row, 1));
    } else {
        Platform::Get().Beep();
    }
    return true;
}

void Login::MakeSmileyGray()
{
    const QPixmap* smiley = Assets::Smiley();
    if (!smiley || smiley->isNull()) {
        m_smileyGray = std::make_unique<QPixmap>();
        return;
    }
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
