#include "gamewindow/Game.h"

#include <QPushButton>

#include "loginwindow/Login.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "protocol/SeedStamp.h"
#include "shell/Platform.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// The joined player's end of the link to its host: the hello and the identification, the one
// road of every line to the host, the relay lines that stand for connection events, and the
// chat lines of every link error.

namespace {

const QColor kNoLink(0x00, 0x00, 0xFF);
const QColor kOlderHost(0xFF, 0x00, 0x00);
const QColor kCurrentHost(0x00, 0xAA, 0x00);

// A join password typed into the lobby's entry line as "#" + password, still standing there or
// kept by Enter; used once.
std::optional<QString> TakeJoinPassword(Login* login)
{
    RegExField* entry = login->PlixSend();
    std::optional<QString> password = login->JoinPassword;
    login->JoinPassword.reset();
    if (entry->text().startsWith(u'#')) {
        password = entry->text().mid(1, 5);
        entry->setText(QString());
    }
    return password;
}

// The link is made: sounds stay off through the table's replay until a round is dealt.
void LinkMade(Game* game)
{
    game->HasPref = false;
    znkGlobals::SndFX = false;
    if (Login::Exists()) {
        Login* login = Login::Instance();
        login->hide();
        login->JoinButton()->setText(QStringLiteral("Leave"));
    }
    game->ClientSend(GameLine::Usr2(game->PlayerName(0)->text()));
}

} // namespace

bool Game::Joined() const
{
    return m_client->IsConnected() || m_client->Port() == 0;
}

void Game::Client_ZNKConnected()
{
    LinkMade(this);
}

void Game::Client_HashReceived(const QString& letter)
{
    SetHashType(letter);
}

void Game::SetHashType(const QString& letter)
{
    const int c = letter.isEmpty() ? 0 : letter.at(0).unicode();
    if (c < 66) {
        // An older host seats the player on the hello alone.
        m_staticText1->SetTextColor(c == 65 ? kOlderHost : kNoLink);
        return;
    }
    m_staticText1->SetTextColor(kCurrentHost);
    Login* login = Login::Exists() ? Login::Instance() : nullptr;
    if (login)
        m_playerName[0]->setText(login->JoinName()->text().trimmed());
    const QString name = m_playerName[0]->text();
    const std::optional<QString> password = login ? TakeJoinPassword(login) : std::nullopt;
    const QString version = znkGlobals::GetVersion();

    if (m_client->Port() != 0) {
        // The identification leaves keyed by its sequence number; every later line in both
        // directions by the generators.
        const QString stamp = SeedStamp::Now();
        ClientSend(GameLine::Usr3(name, stamp, version, password));
        m_client->SeedLink(stamp);
    } else {
        ClientSend(GameLine::Usr3(name, QStringLiteral("0"), version, password));
    }
}

void Game::ClientSend(const QString& line)
{
    if (m_client->Port() != 0) {
        if (m_client->IsConnected())
            m_client->Send(line);
        return;
    }
    if (Login::Exists()) {
        Login* login = Login::Instance();
        login->PlixSock()->Send(RelayLine::ToHost(login->LastJoin, line));
    }
}

void Game::ClientSock(const QString& text)
{
    const RelayLine::Parsed relay = RelayLine::Read(text);
    if (!relay.valid)
        return;
    if (relay.IsConnected()) {
        LinkMade(this);
        if (relay.fields.size() > 3)
            SetHashType(relay.fields[3]);
        return;
    }
    if (relay.IsDisconnect()) {
        Platform::Get().Beep();
        LogError(102);
        StopGame(true);
        return;
    }
    if (relay.IsErr()) {
        const QString reason = relay.ErrText();
        m_chat->Add(reason.startsWith(u'*') ? reason : QStringLiteral("*Unknown Error received from Host"));
        return;
    }
    ClientSockCmd(relay.Cmd(), relay.rest);
}

void Game::Client_CmdReceived(const QString& command, const QString& data)
{
    if (!data.isEmpty())
        ClientSockCmd(command, data);
}

void Game::Client_ErrReceived(const QString& text)
{
    // A refusing host closes the link itself.
    if (text == QLatin1String("Cod"))
        m_chat->Add(QStringLiteral("*Error decoding data from Host"));
    else if (text.startsWith(u'*'))
        m_chat->Add(text);
    else
        m_chat->Add(QStringLiteral("*Unknown Error received from Host"));
}

void Game::Client_ErrFlood()
{
    m_chat->Add(QStringLiteral("*Error: Data Flood from Host"));
}

void Game::Client_Disconnected()
{
    LinkLost(m_client->LastErrorCode());
}

void Game::LinkLost(int32_t code)
{
    Platform::Get().Beep();
    LogError(code);
    if (!znkGlobals::isOnline && Login::Exists())
        Login::Instance()->JoinName()->setEnabled(true);
    StopGame(true);
}

void Game::LogError(int32_t code)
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
    m_chat->Add(line);
}

void Game::EndHostLink()
{
    if (m_client->Port() != 0) {
        // The loss is reported as any other, from the event loop.
        m_client->Disconnect();
        return;
    }
    // As "Leave" does, the lobby learns that the relay is over.
    if (Login::Exists() && znkGlobals::isOnline) {
        Login* login = Login::Instance();
        login->PlixSock()->Send(RelayLine::HostDisconnect(login->LastJoin));
    }
    ClientSock(m_playerName[0]->text() + QStringLiteral("|Client|Disconnect"));
}
