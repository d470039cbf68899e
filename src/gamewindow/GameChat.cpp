#include "gamewindow/Game.h"

#include "assets/Assets.h"
#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"
#include "shell/znkGlobals.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The table talk: the chat entry and pane, and the horn that wakes an idle player on turn.

void Game::Send_EnterKey()
{
    // A pasted character the wire cannot carry would otherwise lose the whole line on the way,
    // after the host had already shown it.
    const QString text = LineCodec::Carriable(m_send->text()).trimmed();
    if (!text.isEmpty()) {
        // The player's own line is shown even to a reader who had scrolled back; a joined
        // copy's line comes back from the host and follows the view from here.
        m_chat->FollowEnd();
        if (znkGlobals::isHost) {
            znkGlobals::SendChat(m_playerName[0]->text(), text);
        } else {
            // The host sends it back to us with our name, so nothing is shown yet.
            ClientSend(GameLine::Chat(text));
        }
    }
    m_send->clear();
}

// Printable ASCII; the field itself adds the accented letters.
QString Game::Send_RegExPattern()
{
    return QStringLiteral("[\\x20-\\x7E]");
}

void Game::Chat_Opened()
{
    m_chat->LineLimit = 75;
    m_chat->LineSave = 25;
    // Whatever a stranger can make the host say lands here (pages, a seated player's chat within
    // its allowance, flood notices), faster than anyone reads: laid out line by line, it would
    // keep the table's own lines waiting.
    m_chat->DrawEvery = 250;
    m_chat->Add(QStringLiteral("Quillory Online v") + znkGlobals::GetVersion());
    m_chat->TimeStamp = true;
}

bool Game::Chat_KeyDown(const QString&)
{
    m_send->setFocus(Qt::OtherFocusReason);
    return true;
}

void Game::BlowHorn_Action()
{
    znkGlobals::PlaySnd(Assets::AOOGA());
}
