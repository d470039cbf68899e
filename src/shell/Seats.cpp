#include "shell/znkGlobals.h"

#include "assets/Assets.h"
#include "gamewindow/Game.h"
#include "widgets/LineControl.h"
#include "loginwindow/Login.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "shell/StaticText.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/PlayerText.h"

// Seats, teams and the name rule. Every copy shows itself at seat 0 and puts each announced
// name on its own first free seat, so the order of the host's announcements decides where
// everybody sits on every other copy.

namespace znkGlobals {

namespace {

const QString kWaiting = QStringLiteral("[ Waiting for Player ]");

void ShowStrike(int seat, bool shown)
{
    // Seat 0 has no strike line.
    if (LineControl* line = Game::Instance()->Strike(seat))
        line->setVisible(shown);
}

bool IsAccented(QChar c)
{
    return c.unicode() >= 192 && c.unicode() <= 255;
}

void TellStatus()
{
    if (Login::Exists())
        Login::Instance()->SendStatus();
}

} // namespace

int SeatOf(const QString& name)
{
    // An empty name would find an empty seat.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < int(PlayerList.size()); ++i) {
        if (SameText(PlayerList[size_t(i)], name))
            return i;
    }
    return -1;
}

void AddPlayer(const QString& name)
{
    if (name.isEmpty())
        return;
    Game* game = Game::Instance();
    const int seated = SeatOf(name);
    if (seated >= 0) {
        // A returning player: its kept seat is all it needs.
        ShowStrike(seated, false);
    } else {
        int s = -1;
        for (int i = 1; i <= 3 && s < 0; ++i) {
            if (PlayerList[size_t(i)].isEmpty())
                s = i;
        }
        if (s < 0)
            return;
        game->PlayerName(s)->setText(name);
        PlayerList[size_t(s)] = name;
        if (isHost) {
            if (!RoundOn)
                game->HostMsg(s)->setText(GetTeam(s));
            TellStatus();
        }
    }

    const int j = SeatOf(name);
    if (j < 0)
        return;
    PlaySnd(Assets::Enterfx());
    if (!isHost || !HostSocket)
        return;

    // Where a receiver's first free seat would show the wrong host seat, a placeholder fills
    // it for the moment of the announcement.
    cSocket* hold = nullptr;
    if (j == 1 && !PlayerList[2].isEmpty() && PlayerList[3].isEmpty())
        hold = HostSocket->Get(PlayerList[2]);
    else if (Partners && j == 1 && PlayerList[2].isEmpty() && !PlayerList[3].isEmpty())
        hold = HostSocket->Get(PlayerList[3]);
    if (hold)
        hold->Send(GameLine::AddP(GameLine::Hold()));
    HostSocket->SendButNot(name, GameLine::AddP(name));
    if (hold)
        hold->Send(GameLine::RemP(GameLine::Hold()));
    if (Partners && !RoundOn)
        HostSocket->SendButNot(name, GameLine::Host(name, GetTeam(j)));
}

void RemovePlayer(const QString& name)
{
    const int i = SeatOf(name);
    if (i < 0)
        return;
    Game* game = Game::Instance();
    PlayerText* label = game->PlayerName(i);
    // The seat stays held for the same name while it plays the round, or while a partnership
    // game goes on.
    const bool kept = (RoundOn && !label->Disabled()) || (GameOn && Partners);
    if (kept) {
        if (i == TurnIdx)
            game->UndoBooks(i);
        ShowStrike(i, true);
        if (!isHost && label->text().startsWith(QLatin1String("[Hold"))) {
            label->setText(kWaiting);
            PlayerList[size_t(i)].clear();
        }
    } else {
        label->setText(kWaiting);
        PlayerList[size_t(i)].clear();
        if (GameOn && !RoundOn && !label->Disabled()) {
            FootCanvas* foot = game->Foot(i);
            if (i == TurnIdx)
                foot->UseFocusRing = false;
            label->Disable(false);
            game->HostMsg(i)->setText(QString());
            game->ScoreMsg(i)->setText(QString());
            foot->Enabled = false;
            foot->Update();
            for (int b = 0; b < 12; ++b)
                game->ResetBook(game->Books(i * 12 + b));
            ShowStrike(i, true);
        }
        if (isHost)
            TellStatus();
    }

    if (!isHost)
        return;
    game->Foot(i)->uName.clear();
    if (!HostSocket)
        return;
    if (Partners && !RoundOn) {
        game->HostMsg(i)->setText(QString());
        // Before the removal, while the name is still seated on the receivers.
        HostSocket->SendButNot(name, GameLine::Host(name, QString()));
    }
    HostSocket->SendButNot(name, GameLine::RemP(name));
}

bool GoodName(const QString& name)
{
    if (name.isEmpty() || name.size() >= 24)
        return false;
    QString rest;
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!plain)
            rest += c;
    }
    if (rest.isEmpty())
        return true;
    // Every space-separated piece of what is left must begin with an accented letter.
    const QStringList pieces = rest.split(u' ');
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || !IsAccented(piece[0]))
            return false;
    }
    return true;
}

void ClearPlayers()
{
    for (QString& n : PlayerList)
        n.clear();
}

QString GetTeamNames(const QString& team)
{
    if (!Partners)
        return {};
    if (SameText(team, QStringLiteral("TeamA")))
        return PlayerList[0] + u'\t' + PlayerList[1];
    if (SameText(team, QStringLiteral("TeamB")))
        return PlayerList[2] + u'\t' + PlayerList[3];
    return {};
}

} // namespace znkGlobals
