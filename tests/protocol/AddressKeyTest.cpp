/*
 * Checks AddressKey::Of and AddressKey::Blocks against two tables of cases. Each case is given
 * once as text and, where QHostAddress parses it, once as an address, expecting the same answer
 * from both. IPv4 stays whole, and mapped IPv4 falls back to plain IPv4. IPv6 is cut to its /64,
 * with the /56 and /48 after it in Blocks. Text that is no address comes back unchanged.
 */
#include <QHostAddress>
#include <vector>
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

// Names each row by its what, so a failing case reads as its description.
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
    // Text such as no address parses to a null address, so only the text form is checked for it.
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

namespace {

struct BlocksCase
{
    const char* what;
    const char* address;
    std::vector<const char*> blocks;
};

void PrintTo(const BlocksCase& row, std::ostream* os)
{
    *os << row.what;
}

class AddressKeyBlocks : public ::testing::TestWithParam<BlocksCase>
{
};

TEST_P(AddressKeyBlocks, NarrowestFirstTextAndAddressAlike)
{
    const BlocksCase& c = GetParam();
    QStringList expected;
    for (const char* b : c.blocks)
        expected << QString::fromLatin1(b);
    EXPECT_EQ(AddressKey::Blocks(QString::fromLatin1(c.address)), expected);
    const QHostAddress parsed(QString::fromLatin1(c.address));
    if (!parsed.isNull()) {
        EXPECT_EQ(AddressKey::Blocks(parsed), expected);
        // The narrowest block is the address's own key.
        EXPECT_EQ(AddressKey::Blocks(parsed).front(), AddressKey::Of(parsed));
    }
}

// For 2001:db8:1:2a3::5 the /56 keeps only the high byte of the fourth group, 0x02a3 masking to
// 0x0200; in the next row ff00 has no low byte, so its /64 and /56 read alike.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressKeyBlocks,
    ::testing::Values(BlocksCase{"IPv4 is one block", "192.0.2.7", {"192.0.2.7"}},
                      BlocksCase{"mapped IPv4 likewise", "::ffff:192.0.2.7", {"192.0.2.7"}},
                      BlocksCase{"IPv6 by /64, /56 and /48", "2001:db8:1:2a3::5",
                                 {"2001:db8:1:2a3::/64", "2001:db8:1:200::/56", "2001:db8:1::/48"}},
                      BlocksCase{"another /64 of that /48 shares the /48 only", "2001:db8:1:ff00::1",
                                 {"2001:db8:1:ff00::/64", "2001:db8:1:ff00::/56", "2001:db8:1::/48"}},
                      BlocksCase{"text that is no address, itself", "no address", {"no address"}}));

} // namespace
