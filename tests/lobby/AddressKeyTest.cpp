/*
 * Checks AddressKey::Of on a table: IPv4 and IPv4-mapped IPv6 addresses key as the plain dotted
 * address, IPv6 as its /64 prefix with any scope dropped, and unparsable text comes back
 * unchanged. Every case runs from text and, when it parses, from a QHostAddress as well.
 */
#include <QHostAddress>
#include <gtest/gtest.h>

#include "protocol/AddressKey.h"

namespace {

// What the lobby counts a peer's address as, in text and as the socket gives it.
TEST(LobbyAddressKey, IPv4AsItselfIPv6ByItsSlash64)
{
    const struct
    {
        const char* address;
        const char* key;
    } cases[] = {
        {"127.0.0.2", "127.0.0.2"},
        {"192.0.2.77", "192.0.2.77"},
        {"::ffff:127.0.0.2", "127.0.0.2"},
        {"::ffff:192.0.2.77", "192.0.2.77"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"fe80::1%lo", "fe80::/64"},
        {"fe80::abcd:1%eth0", "fe80::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(AddressKey::Of(QString::fromLatin1(c.address)), QString::fromLatin1(c.key));
        const QHostAddress parsed(QString::fromLatin1(c.address));
        // Text that does not parse gives a null QHostAddress, so that case is checked only through
        // the string overload.
        if (!parsed.isNull()) {
            EXPECT_EQ(AddressKey::Of(parsed), QString::fromLatin1(c.key));
        }
    }
    // One /64 is one address; the next is another.
    EXPECT_EQ(AddressKey::Of(QStringLiteral("2001:db8:1:2::1")), AddressKey::Of(QStringLiteral("2001:db8:1:2:a:b:c:d")));
    EXPECT_NE(AddressKey::Of(QStringLiteral("2001:db8:1:2::1")), AddressKey::Of(QStringLiteral("2001:db8:1:3::1")));
}

} // namespace
