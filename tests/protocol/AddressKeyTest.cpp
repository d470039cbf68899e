#include <QHostAddress>
#include <gtest/gtest.h>

#include "protocol/AddressKey.h"
#include "support/QtPrint.h"

namespace {

struct KeyCase
{
    const char* what;
    const char* address;
    const char* key;
};

void PrintTo(const KeyCase& row, std::ostream* os)
{
    *os << row.what;
}

class AddressKeyOf : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(AddressKeyOf, TextAndAddressAlike)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(AddressKey::Of(QString::fromLatin1(c.address)), QString::fromLatin1(c.key));
    const QHostAddress parsed(QString::fromLatin1(c.address));
    if (!parsed.isNull()) {
        EXPECT_EQ(AddressKey::Of(parsed), QString::fromLatin1(c.key));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressKeyOf,
    ::testing::Values(KeyCase{"IPv4 itself", "192.0.2.7", "192.0.2.7"},
                      KeyCase{"IPv4 next door apart", "192.0.2.8", "192.0.2.8"},
                      KeyCase{"IPv4 mapped into IPv6 as plain IPv4", "::ffff:192.0.2.7", "192.0.2.7"},
                      KeyCase{"IPv6 by its /64", "2001:db8:1:2::5", "2001:db8:1:2::/64"},
                      KeyCase{"another address of the same /64", "2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
                      KeyCase{"the next /64 apart", "2001:db8:1:3::5", "2001:db8:1:3::/64"},
                      KeyCase{"link-local with its scope, without it", "fe80::1:2%lo", "fe80::/64"},
                      KeyCase{"the IPv6 loopback", "::1", "::/64"},
                      KeyCase{"text that is no address, itself", "no address", "no address"}));

} // namespace
