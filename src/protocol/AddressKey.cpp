/*
 * Reduces a peer address to the text key it is counted by: an IPv4 or IPv4-mapped address as its
 * dotted form, an IPv6 address as its /64 prefix, and for IPv6 also the wider /56 and /48 blocks,
 * narrowest first.
 */
#include "protocol/AddressKey.h"

#include <QHostAddress>

namespace {

// The address with all but its first `bits` cleared, marked with the length.
QString Prefix(Q_IPV6ADDR bytes, int bits)
{
    // Bytes from bits/8 on are zeroed, so 64 keeps bytes 0 to 7; every caller passes a multiple of
    // 8.
    for (int i = bits / 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QLatin1Char('/') + QString::number(bits);
}

} // namespace

QString AddressKey::Of(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    return Prefix(address.toIPv6Address(), 64);
}

QString AddressKey::Of(const QString& address)
{
    const QHostAddress parsed(address);
    return parsed.isNull() ? address : Of(parsed);
}

QStringList AddressKey::Blocks(const QHostAddress& address)
{
    bool mapped = false;
    address.toIPv4Address(&mapped);
    // Non-IPv6 or mapped addresses have a single block, so Widest returns their key.
    if (mapped || address.protocol() != QAbstractSocket::IPv6Protocol)
        return {Of(address)};
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return {Prefix(bytes, 64), Prefix(bytes, 56), Prefix(bytes, 48)};
}

QStringList AddressKey::Blocks(const QString& address)
{
    const QHostAddress parsed(address);
    return parsed.isNull() ? QStringList{address} : Blocks(parsed);
}

QString AddressKey::Widest(const QString& address)
{
    return Blocks(address).constLast();
}
