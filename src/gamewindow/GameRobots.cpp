/*
 * Hands each robot connection's events and its timer tick to m_robotSeats, passing the robot index
 * k through unchanged.
 */
#include "gamewindow/Game.h"

#include "robot/RobotSeats.h"

void Game::AutoPlayer_ZNKConnected(int k) { m_robotSeats->ZNKConnected(k); }
void Game::AutoPlayer_CmdReceived(int k, const QString& command, const QString& data) { m_robotSeats->CmdReceived(k, command, data); }
void Game::AutoPlayer_ErrReceived(int k, const QString& text) { m_robotSeats->ErrReceived(k, text); }
void Game::AutoPlayer_Disconnected(int k) { m_robotSeats->Disconnected(k); }
void Game::AutoTimer_Action(int k) { m_robotSeats->TimerAction(k); }
