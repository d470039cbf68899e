/*
 * Game's own handlers for its robot seats, each indexed by k. When a robot connects, it logs in
 * under a numbered name with a fresh seed stamp. Each host line then goes by kind to the robot's
 * strategy, which may queue moves in AutoSend, post Notices or ask to leave. AutoTimer(k) sends
 * one queued line per tick until the queue is empty, and a disconnection stops it. RobotSeats
 * takes the same steps but reaches the window through RobotHost.
 */
#include "gamewindow/Game.h"

#include <QTimer>

#include "assets/Assets.h"
#include "protocol/GameLine.h"
#include "protocol/SeedStamp.h"
#include "robot/AutoSocket.h"
#include "robot/Speech.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"
#include "widgets/ScrollField.h"

// The robots' connection events, their command dispatch and their pacing.

void Game::AutoPlayer_ZNKConnected(int k)
{
    AutoSocket* robot = AutoPlayer(k);
    // The queue is emptied first, so no move left from an earlier link goes out on this one.
    robot->AutoSend.clear();
    // k + 1 numbers the robots from 1, e.g. seat 0 logs in as AutoPlayer1.
    robot->uName = QStringLiteral("AutoPlayer") + QString::number(k + 1);
    const QString stamp = SeedStamp::Now();
    robot->SetHashType(QStringLiteral("B"));
    // The stamp sent in the login line is the same value handed to SeedLink, and hash type B is
    // set before the send.
    robot->Send(GameLine::Usr3(robot->uName, stamp, QStringLiteral("0"), znkGlobals::HostPassword));
    robot->SeedLink(stamp);
}

void Game::AutoPlayer_CmdReceived(int k, const QString& command, const QString& data)
{
    AutoSocket* robot = AutoPlayer(k);
    QTimer* timer = AutoTimer(k);
    // A line with no payload is ignored whatever its command, so no notices are shown and the
    // timer is not touched.
    if (data.isEmpty())
        return;
    using V = AutoStrategy::Verdict;
    using K = GameLine::Kind;
    auto leave = [robot] { robot->Disconnect(); };

    switch (GameLine::ReadKind(command)) {
    case K::Chat: {
        const AutoStrategy::ChatAnswer answer = robot->ChatLine(data);
        if (!answer.line.isEmpty())
            robot->Send(answer.line);
        if (!answer.speech.isEmpty())
            Speech::Get().Say(answer.speech);
        if (answer.cowbell)
            znkGlobals::PlaySnd(Assets::Cowbell());
        break;
    }
    case K::Book:
        robot->BookLine(data);
        break;
    case K::NoBo:
        robot->NoBoLine(data);
        break;
    case K::Turn:
        if (robot->TurnLine(data) == V::Leave)
            return leave();
        break;
    case K::Game:
        // A GameKind::On line makes the robot disconnect at once. Any other game line stops the
        // pacing timer before the strategy reads it, and the timer starts again below if moves are
        // queued.
        if (GameLine::ReadGameKind(data) == GameLine::GameKind::On)
            return leave();
        timer->stop();
        if (robot->GameLine(data) == V::Leave)
            return leave();
        break;
    case K::Deal: {
        // AutoTurn is read before DealLine can change it. A robot that was not on turn returns
        // here without showing notices or starting its timer.
        const bool onTurn = robot->AutoTurn;
        robot->DealLine(data);
        if (!onTurn)
            return;
        break;
    }
    default:
        break;
    }

    // Notices from any case are posted to the host's chat and then cleared, so each shows once.
    for (const QString& line : std::as_const(robot->Notices))
        Chat()->Add(line);
    robot->Notices.clear();
    // Started only when idle: restarting on every host line would hold the robot's moves back.
    if (!robot->AutoSend.isEmpty() && !timer->isActive())
        timer->start();
}

void Game::AutoPlayer_ErrReceived(int k, const QString& text)
{
    Platform::Get().Beep();
    Chat()->Add(text + QStringLiteral(" - AutoPlayer") + QString::number(k + 1));
}

void Game::AutoPlayer_Disconnected(int k)
{
    // Stopping the timer and dropping the queue means nothing more is sent on the closed link.
    AutoTimer(k)->stop();
    AutoPlayer(k)->AutoSend.clear();
}

void Game::AutoTimer_Action(int k)
{
    AutoSocket* robot = AutoPlayer(k);
    // One line goes out per tick. The timer stops itself once the queue is empty, and CmdReceived
    // starts it again when new moves are queued.
    if (!robot->AutoSend.isEmpty())
        robot->Send(robot->AutoSend.takeFirst());
    if (robot->AutoSend.isEmpty())
        AutoTimer(k)->stop();
}
