#include "protocol/AddressKey.h"

#include <QHostAddress>

QString AddressKey::Of(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

QString AddressKey::Of(const QString& address)
{
    const QHostAddress parsed(address);
    return parsed.isNull() ? address : Of(parsed);
}
