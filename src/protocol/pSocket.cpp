#include "protocol/pSocket.h"

pSocket::pSocket(const QString& name, QObject* parent) : PlixSocket(parent), Uname(name) {}
