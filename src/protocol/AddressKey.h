#pragma once

#include <QString>
#include <QStringList>

class QHostAddress;

// Who a peer's address stands for where a rule counts addresses (places for identifying, bans,
// links and allowances per address): an IPv4 address itself, an IPv6 address by its /64. A /64
// is what one home network or one machine is commonly given, so it is the least an IPv6 peer
// can spend freely. An IPv4 address mapped into IPv6 counts as itself.
class AddressKey
{
public:
    static QString Of(const QHostAddress& address);
    // An address in text; text that is no address is its own key.
    static QString Of(const QString& address);
    // The blocks an address counts toward where a crowd is told apart, narrowest first: its key
    // (Of), then for IPv6 its /56 and /48, so that one site's allocation (65,536 /64s in a /48)
    // is also one holder.
    static QStringList Blocks(const QHostAddress& address);
    static QStringList Blocks(const QString& address);
    // The widest of those: an IPv4 address itself, an IPv6 address its /48.
    static QString Widest(const QString& address);
};
