#include "protocol/cServer.h"

cServer::cServer(QObject* parent) : QObject(parent) {}

void cServer::Send(const QString& lines)
{
    Q_UNUSED(lines);
}
