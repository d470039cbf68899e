/*
 * Checks FirstLine::Judge, which sorts the bytes a new connection has sent so far into a verdict:
 * Wait for more, Hand, Refuse, Close or Flood. Rows are built with Rolled, which scrambles lines
 * with a new LineCodec on each call, and one parameterized test runs every row of the table. The
 * last rows pin the byte bound twice: once relative to FirstLine::MaxBytes and once as the literal
 * 1024, so both sets pass only while MaxBytes is 1024.
 */
#include <gtest/gtest.h>
#include <initializer_list>

#include "protocol/FirstLine.h"
#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"

namespace {

using V = FirstLine::Verdict;

// Lines as a copy of the program sends them first: scrambled by a fresh link.
QByteArray Rolled(std::initializer_list<QString> texts)
{
    LineCodec codec;
    QByteArray bytes;
    // Every line gets a carriage return after it, the last one included, so a single rolled line
    // is a complete first line.
    for (const QString& t : texts)
        bytes += codec.Roll(t) + '\r';
    return bytes;
}

// Wraps one text in a one-element list, so it gets the same fresh codec and trailing line end.
QByteArray Rolled(const QString& text)
{
    return Rolled({text});
}

// One table row: a label used as the test's printed name, the raw bytes received, and the verdict
// they must earn.
struct Case
{
    const char* what;
    QByteArray bytes;
    V verdict;
};

// Makes gtest print a failing row by its label instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class FirstLineCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(FirstLineCases, EarnsWhatTheTableWouldHaveGivenIt)
{
    EXPECT_EQ(FirstLine::Judge(GetParam().bytes), GetParam().verdict);
}

// Built once and shared, so the "half a hello" row cuts the same bytes; half of a rolled line has
// no line end yet, hence Wait.
const QByteArray kHello = Rolled(GameLine::Usr2(QStringLiteral("Ann")));

// Worked bound: "|Usr2|" is 6 bytes, so 6 + 1018 filler bytes make 1024 before the '\r' and that
// hello is still handed on, while 1025 bytes before any line end floods, whether or not a '\r'
// follows.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstLineCases,
    ::testing::Values(
        Case{"nothing yet", "", V::Wait},
        Case{"half a hello", kHello.left(kHello.size() / 2), V::Wait},
        Case{"a hello", kHello, V::Hand},
        Case{"a hello and more behind it", kHello + "znk2", V::Hand},
        Case{"an older copy's clear hello", "|Usr2|Oldie\r", V::Hand},
        Case{"an identification", Rolled(GameLine::Usr3(QStringLiteral("Ann"), QStringLiteral("0704213005"), QStringLiteral("27"), QStringLiteral("12345"))), V::Hand},
        Case{"a line too short to be a command, then a hello", Rolled({QStringLiteral("|Usr"), GameLine::Usr2(QStringLiteral("Ann"))}), V::Hand},
        Case{"a relayed player's announcement, which only our own bridges make",
             Rolled(GameLine::Prxy(QStringLiteral("0704213005"), QStringLiteral("B"))), V::Refuse},
        Case{"chat before identifying", Rolled(QStringLiteral("|Chat|hello")), V::Refuse},
        Case{"a move before identifying", Rolled(QStringLiteral("|Draw|")), V::Refuse},
        Case{"an error line", "Err:*nonsense\r", V::Close},
        Case{"a scrambled line that does not unroll", "znk201ZZ\r", V::Close},
        Case{"a clear line of no known kind", "hello\r", V::Close},
        Case{"a clear command other than the hello", "|Chat|x\r", V::Close},
        Case{"the bound without a line end", QByteArray(FirstLine::MaxBytes, 'x'), V::Wait},
        Case{"past the bound without a line end", QByteArray(FirstLine::MaxBytes + 1, 'x'), V::Flood},
        Case{"a line end past the bound", QByteArray(FirstLine::MaxBytes + 1, 'x') + '\r', V::Flood},
        // The bound itself: a kilobyte, ten times the longest first line any program sends.
        Case{"a kilobyte without a line end", QByteArray(1024, 'x'), V::Wait},
        Case{"a byte more than a kilobyte without a line end", QByteArray(1025, 'x'), V::Flood},
        Case{"an older copy's clear hello a kilobyte long", "|Usr2|" + QByteArray(1024 - 6, 'x') + '\r', V::Hand},
        Case{"an older copy's clear hello a byte longer", "|Usr2|" + QByteArray(1025 - 6, 'x') + '\r', V::Flood},
        Case{"two kilobytes without a line end", QByteArray(2048, 'x'), V::Flood}));

} // namespace
