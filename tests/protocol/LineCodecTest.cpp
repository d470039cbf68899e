/*
 * Tests the line codec together with its key stream and seed stamp. Roll turns text into a "znk2"
 * line: two header characters follow, then one hex pair per character, each pair XORed with a key.
 * Unroll reverses this and checks the sequence number held in NextHash. Before Seed, the key comes
 * from the sequence number; after Seed, it comes from a KeyStream seeded with the SeedStamp value.
 * Both ends must roll and unroll the same lines in the same order, and the tests check that
 * refused lines leave the counters and key streams where they were.
 */
#include <QDate>
#include <QTime>
#include <cmath>
#include <gtest/gtest.h>

#include "protocol/KeyStream.h"
#include "protocol/LineCodec.h"
#include "protocol/SeedStamp.h"

namespace {

// Builds a sending codec. The start source fixes the digit of the first header, and HashType is
// the letter the peer is known to use, which is empty when it is not known.
LineCodec Sender(int start, const QString& peerLetter = QString())
{
    LineCodec c;
    c.SetStartSource([start] { return start; });
    c.HashType = peerLetter;
    return c;
}

// Bytes 4 and 5 follow the "znk2" prefix. They hold the start digit and the letter on the first
// line, and the two-digit sequence number on later lines.
QByteArray Header(const QByteArray& line)
{
    return line.mid(4, 2);
}

} // namespace

TEST(KeyStream, FollowsTheDocumentedFormulaOnTheStandardGenerator)
{
    // mt19937 seeded 5489 yields 3499211612, 581869302, 3890346734, 3586334585 first.
    KeyStream k(5489u);
    EXPECT_EQ(k.Number(), 0.8147236863931789);
    EXPECT_EQ(k.Number(), 0.9057919370756192);
}

TEST(KeyStream, SameSeedSameSequence)
{
    KeyStream a(1231235959u), b(1231235959u), c(1231235958u);
    bool differs = false;
    // Fifty draws must match the same seed exactly and stay within [0, 1). Seeds one apart only
    // need to differ at some point in the run.
    for (int i = 0; i < 50; ++i) {
        const double x = a.Number();
        ASSERT_EQ(x, b.Number());
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        differs = differs || x != c.Number();
    }
    EXPECT_TRUE(differs);
}

TEST(SeedStamp, IsMonthDayHourMinuteSecondWithLeadingZeros)
{
    const struct
    {
        QDate date;
        QTime time;
        const char* stamp;
        uint32_t value;
    } cases[] = {
        {QDate(2024, 12, 31), QTime(23, 59, 59), "1231235959", 1231235959u},
        {QDate(2025, 1, 2), QTime(3, 4, 5), "0102030405", 102030405u},
        {QDate(2025, 7, 9), QTime(0, 0, 0), "0709000000", 709000000u},
    };
    for (const auto& c : cases) {
        // The stamp is month, day, hour, minute and second as ten digits. Its value is those
        // digits read as a decimal number, so "0102030405" gives 102030405. The largest stamp,
        // 1231235959, still fits in 32 bits.
        const QString stamp = SeedStamp::Make(QDateTime(c.date, c.time));
        EXPECT_EQ(stamp, QLatin1String(c.stamp));
        EXPECT_EQ(SeedStamp::Value(stamp), c.value);
    }
    EXPECT_EQ(SeedStamp::Value(QStringLiteral("0")), 0u);
    EXPECT_EQ(SeedStamp::Now().size(), 10);
}

TEST(LineCodec, KeyIsTheTruncatedProductModulo256)
{
    // Key(position, m) is trunc(Multiplier × position × m) mod 256. Multiplier is 7919, as 63352 /
    // 8 shows, so Key(1, 8.0) is 63352 mod 256 = 120.
    EXPECT_EQ(LineCodec::Key(1, 0.0), 0);
    EXPECT_EQ(LineCodec::Key(1, 8.0), 63352 % 256);
    EXPECT_EQ(LineCodec::Key(2, 8.0), 126704 % 256);
    EXPECT_EQ(LineCodec::Key(3, 0.5), 11878 % 256);   // 7919 * 1.5 = 11878.5
    EXPECT_EQ(LineCodec::Key(100000, 99.0), int(78398100000LL % 256));
}

TEST(LineCodec, KeyMatchesTheFloatingRemainderAcrossTheWholeRange)
{
    // The key takes an integer shortcut where the product fits 64 bits; it must agree with the
    // floating remainder everywhere, negative, fractional and past 2^63 included.
    const double numbers[] = {0.0, 0.5, 1.0, 8.0, 255.75, 4294967295.0, 9007199254740991.0,
                              1.0e15, 1.2e15, -3.25, -4294967295.0, 1.0e300};
    const int positions[] = {0, 1, 2, 511, 1000, -1, 7919};
    for (const double m : numbers)
        for (const int position : positions) {
            const double product = LineCodec::Multiplier * (double(position) * m);
            // std::fmod keeps the sign of the product. A negative position or number therefore
            // expects a key between -255 and 0, not a wrapped positive one.
            const int expected = int(std::fmod(std::trunc(product), 256.0));
            EXPECT_EQ(LineCodec::Key(position, m), expected) << position << " x " << m;
        }
}

TEST(LineCodec, FirstLineWithStartZeroAndNoGeneratorCarriesTheCodesThemselves)
{
    // A start of 0 gives the first line a sequence number of 0, so each key is Key(position, 0) =
    // 0. The hex pairs are then the character codes themselves, and LastHash stays at 0.
    LineCodec c = Sender(0);
    EXPECT_EQ(c.Roll(QStringLiteral("|Usr2|Bob")), QByteArray("znk20B7C557372327C426F62"));
    EXPECT_EQ(c.LastHash, 0);
}

TEST(LineCodec, FirstLineHeaderCarriesTheStartDigitAndTheLetterForThePeer)
{
    const struct
    {
        int start;
        const char* peer;
        const char* header;
    } cases[] = {
        {0, "", "0B"}, {7, "", "7B"}, {9, "B", "9B"}, {3, "A", "3A"}, {5, "b", "5B"},
        {12, "", "2B"}, {-3, "", "7B"},   // a source out of range still gives one digit
    };
    // The start digit is reduced to one digit, 12 to 2 and -3 to 7. The letter is upper-cased, and
    // it becomes "B" when the peer's letter is unknown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        LineCodec s = Sender(c.start, QString::fromLatin1(c.peer));
        EXPECT_EQ(Header(s.Roll(QStringLiteral("|Draw|"))), QByteArray(c.header));
    }
}

TEST(LineCodec, SequenceNumbersRunToNinetyNineThenWrap)
{
    LineCodec s = Sender(7);
    LineCodec r;
    QByteArray line = s.Roll(QStringLiteral("|Chat|first"));
    ASSERT_EQ(Header(line), QByteArray("7B"));
    ASSERT_TRUE(r.Unroll(line).ok);
    EXPECT_EQ(r.NextHash, 8);
    // The loop expects numbers 8 to 99, then 0, 1 and 2. It stops before 3, so the receiver's
    // NextHash ends at 3 after wrapping past 99.
    for (int expected = 8; expected != 3; expected = (expected + 1) % 100) {
        line = s.Roll(QStringLiteral("|Chat|next"));
        ASSERT_EQ(Header(line), QByteArray::number(expected).rightJustified(2, '0'));
        const LineCodec::Unrolled u = r.Unroll(line);
        ASSERT_TRUE(u.ok) << expected;
        EXPECT_EQ(u.text, QStringLiteral("|Chat|next"));
        EXPECT_TRUE(u.letter.isEmpty());
    }
    EXPECT_EQ(r.NextHash, 3);
}

TEST(LineCodec, ReceiverBeforeTheLetterLineTakesAnyNumberAndLearnsNothing)
{
    // The receiver misses the first line, which carries the letter. Until it sees that line,
    // NextHash stays at -1, any number is taken and no letter is learned.
    LineCodec s = Sender(4);
    s.Roll(QStringLiteral("|Chat|lost"));
    LineCodec r;
    for (int i = 0; i < 3; ++i) {
        const LineCodec::Unrolled u = r.Unroll(s.Roll(QStringLiteral("|Chat|x")));
        ASSERT_TRUE(u.ok);
        EXPECT_EQ(r.NextHash, -1);
        EXPECT_TRUE(r.HashType.isEmpty());
    }
}

TEST(LineCodec, LetterLineSetsTheLetterAndReportsIt)
{
    LineCodec s = Sender(2, QStringLiteral("A"));
    LineCodec r;
    // The first line, which carries the letter, sets HashType to the sender's letter, reports it
    // in u.letter and sets NextHash to the following number, 2 + 1.
    const LineCodec::Unrolled u = r.Unroll(s.Roll(QStringLiteral("|Usr2|Ann")));
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.letter, QStringLiteral("A"));
    EXPECT_EQ(r.HashType, QStringLiteral("A"));
    EXPECT_EQ(r.NextHash, 3);
}

TEST(LineCodec, UnrollRefusalsLeaveTheCountersAsTheyWere)
{
    // Unseeded: the key of position 1 under sequence number 8 is 120, so 0x79 decodes to 1.
    ASSERT_EQ(LineCodec::Key(1, 8.0), 0x78);
    const struct
    {
        const char* why;
        const char* line;
    } cases[] = {
        {"8 bytes: one character", "znk2087C"},
        {"9 bytes: odd hex", "znk2087C5"},
        {"odd hex, longer", "znk2087C557"},
        {"skipped number", "znk2097C55737232"},
        {"repeated number", "znk2077C55737232"},
        {"a value outside the set", "znk2087955"},
        {"a letter line out of sequence", "znk25B7C55"},
        {"no digits where the number must be", "znk2XY7C55"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LineCodec r;
        // Every case starts from NextHash 8 with letter "B". A refusal must leave both untouched
        // and return no text.
        r.NextHash = 8;
        r.HashType = QStringLiteral("B");
        const LineCodec::Unrolled u = r.Unroll(QByteArray(c.line));
        EXPECT_FALSE(u.ok);
        EXPECT_TRUE(u.text.isEmpty());
        EXPECT_EQ(r.NextHash, 8);
        EXPECT_EQ(r.HashType, QStringLiteral("B"));
    }
}

TEST(LineCodec, OnASeededLinkOnlyARefusedValueUsesUpAKey)
{
    const uint32_t stamp = 1231235959u;
    const struct
    {
        const char* why;
        bool drawn;
        QByteArray line;
    } cases[] = {
        {"too short", false, "znk2087C"},
        {"odd hex", false, "znk2087C5"},
        {"wrong number", false, "znk2097C55"},
        {"value outside the set", true, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // On a seeded receiver, a line refused for its length, its hex or its number draws no key.
        // Only the case that fails on the decoded value uses one up, so the reference skips one
        // number for it alone.
        LineCodec r;
        r.Seed(stamp);
        r.NextHash = 8;
        KeyStream reference(stamp);
        QByteArray line = c.line;
        if (line.isEmpty()) {
            // Make the first pair decode to 1 under the key the receiver will draw.
            KeyStream peek(stamp);
            // Peeking at a copy of the stream gives the key the receiver will draw for position 1.
            // XORing 1 with it makes the first pair decode to 1, which lies outside the set.
            const int pair = 1 ^ LineCodec::Key(1, peek.Number());
            line = "znk208" + QByteArray::number(pair, 16).rightJustified(2, '0').toUpper() + "41";
        }
        EXPECT_FALSE(r.Unroll(line).ok);
        if (c.drawn)
            reference.Number();
        EXPECT_EQ(r.uSeed->Number(), reference.Number());
        EXPECT_EQ(r.NextHash, 8);
    }
}

TEST(LineCodec, RollRefusesWhatCannotBeSentAndChangesNothing)
{
    const struct
    {
        const char* why;
        QString text;
        QString peer;
    } cases[] = {
        {"empty", QString(), QStringLiteral("B")},
        {"line feed", QStringLiteral("|Chat|a\nb"), QStringLiteral("B")},
        {"carriage return", QStringLiteral("|Chat|a\rb"), QStringLiteral("B")},
        {"delete (127)", QStringLiteral("|Chat|") + QChar(127), QStringLiteral("B")},
        {"191", QStringLiteral("|Chat|") + QChar(191), QStringLiteral("B")},
        {"above 255", QStringLiteral("|Chat|") + QChar(0x20AC), QStringLiteral("B")},
        {"no ASCII equivalent for an older peer", QStringLiteral("|Chat|") + QChar(223),
         QStringLiteral("A")},
        {"no ASCII equivalent, letter unknown", QStringLiteral("|Chat|") + QChar(198), QString()},
        {"a line the other end would take for a flood", QStringLiteral("|Chat|") + QString(LineCodec::MaxText - 5, u'x'),
         QStringLiteral("B")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The first Roll sets LastHash to 1, and seeding comes afterwards. A refused Roll must
        // return nothing, keep LastHash at 1 and leave rSeed still yielding the reference's first
        // number.
        LineCodec s = Sender(1, c.peer);
        s.Roll(QStringLiteral("|Chat|before"));
        s.Seed(77u);
        KeyStream reference(77u);
        EXPECT_TRUE(s.Roll(c.text).isEmpty());
        EXPECT_EQ(s.LastHash, 1);
        EXPECT_EQ(s.rSeed->Number(), reference.Number());
    }
}

TEST(LineCodec, TheLongestTextRollsToALineTheFloodBoundTakes)
{
    LineCodec s = Sender(1, QStringLiteral("B"));
    // MaxText characters of text roll to 6 + 2 × MaxText bytes. That fits under
    // LineSplitter::FloodLimit, while one more character, and so two more bytes, would exceed it.
    // This is why MaxText - 5 filler characters are refused above.
    const QByteArray line = s.Roll(QStringLiteral("|Chat|") + QString(LineCodec::MaxText - 6, u'x'));
    EXPECT_EQ(line.size(), 6 + 2 * LineCodec::MaxText);
    EXPECT_LE(line.size(), LineSplitter::FloodLimit);
    EXPECT_GT(line.size() + 2, LineSplitter::FloodLimit);
}

TEST(LineCodec, HighCharactersReachACurrentPeerAndBecomeAsciiForAnOlderOne)
{
    const QString words = QStringLiteral("|Chat|") + QString::fromUtf8("Émile, Zoë, Ørsted ×2, ÿ");
    const struct
    {
        const char* peer;
        QString received;
    } cases[] = {
        {"B", words},
        {"A", QStringLiteral("|Chat|Emile, Zoe, Orsted x2, y")},
        {"", QStringLiteral("|Chat|Emile, Zoe, Orsted x2, y")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        LineCodec s = Sender(6, QString::fromLatin1(c.peer));
        LineCodec r;
        const LineCodec::Unrolled u = r.Unroll(s.Roll(words));
        ASSERT_TRUE(u.ok);
        EXPECT_EQ(u.text, c.received);
    }
}

TEST(LineCodec, TabAndEveryAllowedCodeSurviveTheTrip)
{
    QString all;
    for (uint c = 0; c < 256; ++c) {
        if (LineCodec::InCharacterSet(c))
            all.append(QChar(char16_t(c)));
    }
    // The set holds 160 codes: the tab, 95 further codes and 64 more. Three round trips check that
    // the sequence numbers stay in step while the whole set goes through.
    ASSERT_EQ(all.size(), 1 + 95 + 64);
    LineCodec s = Sender(3, QStringLiteral("B"));
    LineCodec r;
    for (int i = 0; i < 3; ++i) {
        const LineCodec::Unrolled u = r.Unroll(s.Roll(all));
        ASSERT_TRUE(u.ok);
        EXPECT_EQ(u.text, all);
    }
}

TEST(LineCodec, CarriableKeepsExactlyWhatALineCanCarry)
{
    const struct
    {
        QString typed, carried;
    } cases[] = {
        {QStringLiteral("plain text ~!"), QStringLiteral("plain text ~!")},
        {QStringLiteral("caf\u00E9 \u00E9\u20AC!"), QStringLiteral("caf\u00E9 \u00E9!")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {QStringLiteral("del\x7F cr\r lf\n nul") + QChar(0), QStringLiteral("del cr lf nul")},
        {QStringLiteral("\u00BF\u00C0\u00FF\u0100"), QStringLiteral("\u00C0\u00FF")},
        {QStringLiteral("smile \U0001F600."), QStringLiteral("smile .")},
    };
    for (const auto& c : cases) {
        // Carriable drops every character the set lacks, such as 0x7F, carriage return, line feed,
        // NUL, 191, codes above 255 and the surrogate pair of an emoji. Each result must then roll
        // without refusal.
        const QString carried = LineCodec::Carriable(c.typed);
        EXPECT_EQ(carried, c.carried) << c.typed.toStdString();
        LineCodec codec;
        codec.SetStartSource([] { return 0; });
        EXPECT_FALSE(codec.Roll(QStringLiteral("|Chat|") + carried).isEmpty()) << c.typed.toStdString();
    }
}

TEST(LineCodec, ANonHexPairReadsAsZeroAndOnlyTheValueDecides)
{
    // Sequence number 8: keys 120 ('x') and 240 (a character of the upper range).
    LineCodec r;
    // Under sequence number 8, the keys are Key(1, 8) = 120 and Key(2, 8) = 126704 mod 256 = 240.
    // "G0" and "zz" both read as 0, so they decode to 120 and 240, and both are accepted.
    const LineCodec::Unrolled u = r.Unroll(QByteArray("znk208G0zz"));
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.text, QStringLiteral("x") + QChar(240));
}

TEST(LineCodec, SeededExchangeStaysInStepBothWaysFor300Lines)
{
    // Each side starts its numbering from its own digit, 5 and 8, and learns the other's from the
    // first line it unrolls.
    LineCodec player = Sender(5);
    LineCodec host = Sender(8);

    // The direct join: hello, the host's first line, the identification, then both seed.
    const LineCodec::Unrolled hello = host.Unroll(player.Roll(QStringLiteral("|Usr2|Cleo")));
    ASSERT_TRUE(hello.ok);
    EXPECT_EQ(hello.letter, QStringLiteral("B"));
    const LineCodec::Unrolled connected = player.Unroll(host.Roll(QStringLiteral("|Chat|*Connected")));
    ASSERT_TRUE(connected.ok);
    EXPECT_EQ(connected.letter, QStringLiteral("B"));
    const QString stamp = QStringLiteral("0704213005");
    const LineCodec::Unrolled ident = host.Unroll(player.Roll(
        QStringLiteral("|Usr3|Cleo|") + stamp + QStringLiteral("|27||")));
    ASSERT_TRUE(ident.ok);
    player.Seed(SeedStamp::Value(stamp));
    host.Seed(SeedStamp::Value(stamp));

    LineCodec eavesdropper = Sender(0);   // knows the numbering but not the stamp
    // The eavesdropper copies the next expected number but holds no seeded stream. Before each
    // line, it is given the host's NextHash again, so only the keys can make it fail.
    eavesdropper.NextHash = (player.LastHash + 1) % 100;

    int garbled = 0;
    for (int i = 0; i < 300; ++i) {
        QString text = QStringLiteral("|Chat|");
        for (int k = 0; k < 1 + (i * 7) % 40; ++k)
            text.append(QChar(char16_t(k % 3 == 0 ? 192 + (i + k) % 64 : 32 + (i * k) % 95)));
        const QByteArray up = player.Roll(text);
        const LineCodec::Unrolled atHost = host.Unroll(up);
        ASSERT_TRUE(atHost.ok) << i;
        ASSERT_EQ(atHost.text, text) << i;
        const LineCodec::Unrolled overheard = eavesdropper.Unroll(up);
        garbled += !overheard.ok || overheard.text != text;
        eavesdropper.NextHash = host.NextHash;

        const QByteArray down = host.Roll(text + QStringLiteral("!"));
        const LineCodec::Unrolled atPlayer = player.Unroll(down);
        ASSERT_TRUE(atPlayer.ok) << i;
        ASSERT_EQ(atPlayer.text, text + QStringLiteral("!")) << i;
    }
    // All 300 lines from the player must come out refused or wrong for the eavesdropper.
    EXPECT_EQ(garbled, 300);
}

TEST(LineCodec, ReceiveSortsLinesByTheirFirstBytes)
{
    // These scrambled lines test where Receive splits the command from the data. The expected
    // cases fit a cut after the first six UTF-8 bytes, where each of 192 and 201 takes two bytes.
    // A line shorter than six bytes gives Nothing.
    LineCodec s = Sender(0, QStringLiteral("B"));
    const QByteArray turn = s.Roll(QStringLiteral("|Turn|"));
    const QByteArray five = s.Roll(QStringLiteral("|Turn"));
    const QByteArray chat = s.Roll(QStringLiteral("|Chat|") + QChar(201));
    const QByteArray threeHigh = s.Roll(QString(3, QChar(192)));
    const QByteArray twoHigh = s.Roll(QString(2, QChar(192)));
    const QByteArray across = s.Roll(QStringLiteral("|Chat") + QChar(201));
    const QByteArray fits = s.Roll(QStringLiteral("|Cha") + QChar(201) + QStringLiteral("x"));

    using K = LineCodec::Received;
    const struct
    {
        QByteArray line;
        K::Kind kind;
        QString cmd;
        QString data;
        QString text;
    } cases[] = {
        {"Err:", K::Err, {}, {}, QString()},
        {"Err:*Banned by Host", K::Err, {}, {}, QStringLiteral("*Banned by Host")},
        {"Err:first:second:third", K::Err, {}, {}, QStringLiteral("first")},
        {"|Usr2|Bob", K::Cmd, QStringLiteral("|Usr2|"), QStringLiteral("Bob"), {}},
        {"|Usr2|", K::Cmd, QStringLiteral("|Usr2|"), QString(), {}},
        {"|Usr2|Bob|x", K::Cmd, QStringLiteral("|Usr2|"), QStringLiteral("Bob|x"), {}},
        {"|Chat|hello", K::Stray, {}, {}, {}},
        {"\nznk20B7C", K::Stray, {}, {}, {}},
        {"err:*lower case", K::Stray, {}, {}, {}},
        {"", K::Stray, {}, {}, {}},
        {"znk", K::Cod, {}, {}, QStringLiteral("Cod")},
        {"znk9XY7C557372327C7C", K::Cmd, QStringLiteral("|Usr2|"), QStringLiteral("|"), {}},
        {turn, K::Cmd, QStringLiteral("|Turn|"), QString(), {}},
        {five, K::Nothing, {}, {}, {}},
        {chat, K::Cmd, QStringLiteral("|Chat|"), QString(QChar(201)), {}},
        {threeHigh, K::Cmd, QString(3, QChar(192)), QString(), {}},
        {twoHigh, K::Nothing, {}, {}, {}},
        {across, K::Cmd, QStringLiteral("|Chat"), QString(QChar(201)), {}},
        {fits, K::Cmd, QStringLiteral("|Cha") + QChar(201), QStringLiteral("x"), {}},
    };
    LineCodec r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Resetting NextHash to -1 lets each scrambled line be taken whatever its number.
        r.NextHash = -1;   // each scrambled case stands on its own
        const K got = r.Receive(c.line);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.cmd, c.cmd);
        EXPECT_EQ(got.data, c.data);
        // Only Err and Cod carry text. An "Err:" line keeps only the part up to the next colon,
        // and a bare "znk" gives "Cod".
        if (c.kind == K::Err || c.kind == K::Cod) {
            EXPECT_EQ(got.text, c.text);
        }
    }
}

TEST(LineCodec, TheExamplesOfTheProtocolNotesHold)
{
    // Worked out by hand from the formulas in docs/PROTOCOL.md, not by this code.
    LineCodec plain = Sender(0);
    EXPECT_EQ(plain.Roll(QStringLiteral("|Usr2|Bob")), QByteArray("znk20B7C557372327C426F62"));
    EXPECT_EQ(plain.Roll(QStringLiteral("|Draw|")), QByteArray("znk201939ABFDDDCE6"));

    LineCodec seeded = Sender(0);
    seeded.Roll(QStringLiteral("|Usr3|Bob|0704213005|27||"));
    seeded.Seed(SeedStamp::Value(QStringLiteral("0704213005")));
    // After seeding, the keys come from KeyStream(704213005), whose first number is checked below.
    // The line itself matches the value worked out from the notes.
    EXPECT_EQ(seeded.Roll(QStringLiteral("|Draw|")), QByteArray("znk201A7F2E00C3E58"));
    KeyStream k(704213005u);
    EXPECT_EQ(k.Number(), 0.9975349996789918);
}

namespace {

// A copy goes on from where the original stands, and each draws from a key stream of its own.
TEST(LineCodecCopy, ACopyHasKeyStreamsOfItsOwn)
{
    LineCodec original;
    // A copy of an unseeded codec is itself unseeded.
    EXPECT_FALSE(LineCodec(original).Seeded());
    original.Seed(20261216);
    original.uSeed->Number();
    LineCodec copy(original);
    ASSERT_TRUE(copy.Seeded());
    // The copy owns a separate stream object, yet it yields the same next number as the original,
    // for uSeed and rSeed alike.
    EXPECT_NE(copy.uSeed.get(), original.uSeed.get());
    const double next = original.uSeed->Number();
    EXPECT_EQ(copy.uSeed->Number(), next);
    EXPECT_EQ(copy.rSeed->Number(), original.rSeed->Number());
    LineCodec assigned;
    assigned = original;
    EXPECT_EQ(assigned.uSeed->Number(), original.uSeed->Number());
    // Reset unseeds only the original, and the assigned copy keeps its own stream.
    original.Reset();
    EXPECT_FALSE(original.Seeded());
    EXPECT_TRUE(assigned.Seeded());
}

} // namespace
