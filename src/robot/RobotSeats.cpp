/*
 * Handles the robot seats of a hosting window that it reaches only through RobotHost, so it can
 * run without the Game class. On a connection a robot logs in. Each host line goes by kind to the
 * robot's strategy, which answers in chat, queues moves, posts notices or asks to disconnect. The
 * host's timer for that robot then sends the queued moves one per tick. Every method assumes k is
 * a valid robot index, because it uses AutoPlayer(k) and AutoTimer(k) without a null check.
 */
#include "robot/RobotSeats.h"

#include <QTimer>

#include "assets/Assets.h"
#include "protocol/GameLine.h"
#include "protocol/SeedStamp.h"
#include "robot/AutoSocket.h"
#include "robot/RobotHost.h"
#include "robot/Speech.h"
#include "shell/Platform.h"
#include "shell/znkGlobals.h"
#include "widgets/ScrollField.h"

// The robots' connection events, their command dispatch and their pacing.

RobotSeats::RobotSeats(RobotHost& host) : m_host(host)
{
}

void RobotSeats::ZNKConnected(int k)
{
    AutoSocket* robot = m_host.AutoPlayer(k);
    // Leftover moves from an earlier link are dropped before the new login goes out.
    robot->AutoSend.clear();
    // Names count from 1, e.g. k = 2 logs in as AutoPlayer3.
    robot->uName = QStringLiteral("AutoPlayer") + QString::number(k + 1);
    const QString stamp = SeedStamp::Now();
    robot->SetHashType(QStringLiteral("B"));
    // One stamp serves both the login line and SeedLink, and hash type B is set before the send.
    robot->Send(GameLine::Usr3(robot->uName, stamp, QStringLiteral("0"), znkGlobals::HostPassword));
    robot->SeedLink(stamp);
}

void RobotSeats::CmdReceived(int k, const QString& command, const QString& data)
{
    AutoSocket* robot = m_host.AutoPlayer(k);
    QTimer* timer = m_host.AutoTimer(k);
    // An empty payload ends handling here, before any notices are shown or the timer is touched.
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
        // A GameKind::On line disconnects the robot at once. Any other game line stops the timer
        // first, so no queued move goes out while the strategy reads the line.
        if (GameLine::ReadGameKind(data) == GameLine::GameKind::On)
            return leave();
        timer->stop();
        if (robot->GameLine(data) == V::Leave)
            return leave();
        break;
    case K::Deal: {
        // AutoTurn is read before DealLine may change it. If the robot was not on turn, it returns
        // without showing notices or starting the timer.
        const bool onTurn = robot->AutoTurn;
        robot->DealLine(data);
        if (!onTurn)
            return;
        break;
    }
    default:
        break;
    }

    // Notices from any case are shown in the host's chat and cleared, so none repeats on the next
    // line.
    for (const QString& line : std::as_const(robot->Notices))
        m_host.Chat()->Add(line);
    robot->Notices.clear();
    // Started only when idle: restarting on every host line would hold the robot's moves back.
    if (!robot->AutoSend.isEmpty() && !timer->isActive())
        timer->start();
}

void RobotSeats::ErrReceived(int k, const QString& text)
{
    Platform::Get().Beep();
    m_host.Chat()->Add(text + QStringLiteral(" - AutoPlayer") + QString::number(k + 1));
}

void RobotSeats::Disconnected(int k)
{
    // Without this, a running timer would keep sending queued moves on a link that is gone.
    m_host.AutoTimer(k)->stop();
    m_host.AutoPlayer(k)->AutoSend.clear();
}

void RobotSeats::TimerAction(int k)
{
    AutoSocket* robot = m_host.AutoPlayer(k);
    // Sends one queued line per tick and stops the timer once the queue is empty. CmdReceived
    // restarts it when new moves are queued.
    if (!robot->AutoSend.isEmpty())
        robot->Send(robot->AutoSend.takeFirst());
    if (robot->AutoSend.isEmpty())
        m_host.AutoTimer(k)->stop();
}
