#pragma once

#include "protocol/PlixSocket.h"
#include "robot/AutoStrategy.h"

// A robot player's connection to the host's own server: a line connection that carries the
// robot's model and plan. The Game window holds three and sets the table they read;
// RobotSeats handles their events.
class AutoSocket : public PlixSocket, public AutoStrategy
{
    Q_OBJECT
public:
    explicit AutoSocket(QObject* parent = nullptr);
};
