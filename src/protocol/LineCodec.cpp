/*
 * Scrambles outgoing text into numbered hex lines and restores received ones. Roll checks each
 * character, stamps a sequence number and XORs each code with Key; the key's stream value comes
 * from the send KeyStream after Seed, or from the sequence number before it. Unroll checks the
 * header number against NextHash, undoes the same XOR and learns the peer's letter. Receive sorts
 * clear and scrambled lines, and SplitHead cuts the decoded text into command and data. Reset
 * clears the numbers, letter and streams, so the sequence and the header letter start again.
 */
#include "protocol/LineCodec.h"

#include <cmath>
#include <random>

namespace {

// What stands for 192..255 at a peer of the older protocol; 0 where no one letter will do.
constexpr char kAscii[64] = {
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',   // 192
    'D', 'N', 'O', 'O', 'O', 'O', 'O', 'x', 'O', 'U', 'U', 'U', 'U', 'Y', 0,   0,     // 208
    'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',   // 224
    'd', 'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   'y',   // 240
};

const char kHex[] = "0123456789ABCDEF";

// A byte that is not a hex digit reads as 0; the decoded value decides whether the line is taken.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int DefaultStart()
{
    // Seeded once per process from the system source; the modulo keeps the result in 0..9.
    static std::mt19937 engine{std::random_device{}()};
    return int(engine() % 10);
}

int Utf8Length(QChar c)
{
    const uint u = c.unicode();
    return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
}

} // namespace

LineCodec::LineCodec() : m_startSource(DefaultStart) {}

LineCodec::LineCodec(const LineCodec& other)
{
    *this = other;
}

LineCodec& LineCodec::operator=(const LineCodec& other)
{
    if (this == &other)
        return *this;
    LastHash = other.LastHash;
    NextHash = other.NextHash;
    HashType = other.HashType;
    // Deep copies, so the copy and the original each draw from their own stream, starting from the
    // same position.
    uSeed = other.uSeed ? std::make_unique<KeyStream>(*other.uSeed) : nullptr;
    rSeed = other.rSeed ? std::make_unique<KeyStream>(*other.rSeed) : nullptr;
    m_startSource = other.m_startSource;
    return *this;
}

void LineCodec::Reset()
{
    // With LastHash at -1 the next Roll draws a new start digit; with no streams, both directions
    // key on the sequence number.
    LastHash = -1;
    NextHash = -1;
    HashType.clear();
    uSeed.reset();
    rSeed.reset();
}

void LineCodec::Seed(uint32_t value)
{
    rSeed = std::make_unique<KeyStream>(value);
    uSeed = std::make_unique<KeyStream>(value);
}

void LineCodec::SetStartSource(std::function<int()> source)
{
    // An empty function falls back to DefaultStart, so Roll can always call the source.
    m_startSource = source ? std::move(source) : std::function<int()>(DefaultStart);
}

bool LineCodec::InCharacterSet(uint code)
{
    return code == 9 || (code >= 32 && code <= 126) || (code >= 192 && code <= 255);
}

QString LineCodec::Carriable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (InCharacterSet(ch.unicode()))
            out.append(ch);
    }
    return out;
}

char LineCodec::AsciiEquivalent(uint code)
{
    return code >= 192 && code <= 255 ? kAscii[code - 192] : 0;
}

int LineCodec::Key(int position, double m)
{
    // Example: position 1 under m 3 gives 23757, whose remainder by 256 is 205.
    const double product = Multiplier * (double(position) * m);
    // Integer remainder where the product fits: the same value as fmod, at a fraction of its cost
    // (it ran for every character of every line).
    if (std::fabs(product) < 9.0e18)
        return int(int64_t(product) % 256);
    return int(std::fmod(std::trunc(product), 256.0));
}

bool LineCodec::IsCurrent(const QString& letter)
{
    return !letter.isEmpty() && letter.at(0).unicode() >= 66;
}

QByteArray LineCodec::Roll(const QString& text)
{
    if (text.isEmpty() || text.size() > MaxText)
        return {};
    // Without a current letter (none yet, or "A"), codes 192..255 are replaced by 7-bit letters;
    // one with no equivalent becomes 0, fails the set test and refuses the whole text.
    const bool older = !IsCurrent(HashType);
    QByteArray codes;
    codes.reserve(text.size());
    for (const QChar ch : text) {
        uint c = ch.unicode();
        if (older && c >= 192 && c <= 255)
            c = uchar(AsciiEquivalent(c));
        if (!InCharacterSet(c))
            return {};
        codes.append(char(c));
    }

    // Every refusal happens above, so a refused text leaves LastHash as it was.
    QByteArray line("znk2");
    line.reserve(6 + 2 * codes.size());
    if (LastHash == -1) {
        const int start = m_startSource();
        // Brings any int into 0..9, so -3 gives 7; the first header is that digit plus a letter,
        // "A" only when the peer is already known to speak the older protocol.
        LastHash = (start % 10 + 10) % 10;
        line.append(char('0' + LastHash));
        const bool olderPeer = !HashType.isEmpty() && HashType.at(0).unicode() == 'A';
        line.append(olderPeer ? 'A' : 'B');
    } else {
        // Later headers are two digits that wrap after 99, so 7 becomes "08".
        LastHash = LastHash >= 99 ? 0 : LastHash + 1;
        line.append(char('0' + LastHash / 10));
        line.append(char('0' + LastHash % 10));
    }

    // One stream value per line, shared by the key of every character in it; unseeded, the
    // sequence number serves instead.
    const double m = rSeed ? rSeed->Number() : double(LastHash);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const int v = uchar(codes[i]) ^ Key(int(i + 1), m);
        line.append(kHex[v >> 4]);
        line.append(kHex[v & 15]);
    }
    return line;
}

LineCodec::Unrolled LineCodec::Unroll(QByteArrayView line)
{
    Unrolled result;
    if (line.size() < MinLine)
        return result;
    int n = 0;
    // Reads up to two digits; a letter in the sixth byte stops it after one, so "5B" gives 5.
    for (qsizetype i = 4; i < 6 && IsDigit(line[i]); ++i)
        n = n * 10 + (line[i] - '0');
    // While the expected number is unknown, any header number is taken.
    if (NextHash != -1 && n != NextHash)
        return result;
    const QByteArrayView hex = line.sliced(6);
    if (hex.size() % 2 != 0)
        return result;

    // Drawn only now: a line refused above leaves the stream where it was.
    const double m = uSeed ? uSeed->Number() : double(n);
    QString text;
    text.reserve(hex.size() / 2);
    for (qsizetype k = 0; k < hex.size() / 2; ++k) {
        const int pair = HexValue(hex[2 * k]) * 16 + HexValue(hex[2 * k + 1]);
        const uint c = uint(pair ^ Key(int(k + 1), m));
        // A decoded code outside the set refuses the line after the stream value was drawn, while
        // NextHash and the letter stay as they were.
        if (!InCharacterSet(c))
            return result;
        text.append(QChar(char16_t(c)));
    }

    const char sixth = line[5];
    const bool hasLetter = !IsDigit(sixth);
    // The expectation starts only with a lettered header; after that each accepted line sets it to
    // its own number plus one, wrapping 99 to 0.
    if (NextHash != -1 || hasLetter)
        NextHash = n >= 99 ? 0 : n + 1;
    if (hasLetter) {
        HashType = QString(QChar(char16_t(uchar(sixth))));
        result.letter = HashType;
    }
    result.ok = true;
    result.text = std::move(text);
    return result;
}

bool LineCodec::SplitHead(const QString& text, QString& cmd, QString& data)
{
    qsizetype bytes = 0;
    qsizetype split = 0;
    // Adds each character's UTF-8 length and stops at the first one that would pass the sixth
    // byte; split counts the characters before it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes += Utf8Length(text[i]);
        if (bytes > 6)
            break;
        split = i + 1;
    }
    // After the loop bytes holds the total when that is 6 or less, else at least 7, so only a text
    // of 5 bytes or fewer fails. Example: "ABCDEé" stops at é with 7 bytes, giving cmd "ABCDE" and
    // data "é".
    if (bytes <= 5)
        return false;
    // A two-byte character across the sixth byte goes with the data, so no character is cut.
    cmd = text.left(split);
    data = text.mid(split);
    return true;
}

LineCodec::Received LineCodec::Receive(QByteArrayView line)
{
    Received r;
    QString text;
    if (line.startsWith("Err:")) {
        const QByteArrayView rest = line.sliced(4);
        const qsizetype colon = rest.indexOf(':');
        r.kind = Received::Err;
        // Example: "Err:Full:more" gives "Full"; with no second colon, everything after "Err:" is
        // the text.
        r.text = QString::fromLatin1(colon < 0 ? rest : rest.first(colon));
        return r;
    }
    if (line.startsWith("znk")) {
        Unrolled u = Unroll(line);
        if (!u.ok) {
            r.kind = Received::Cod;
            r.text = QStringLiteral("Cod");
            return r;
        }
        r.letter = std::move(u.letter);
        text = std::move(u.text);
    } else if (line.startsWith("|Usr2|")) {
        // The older protocol's identification, the one line taken in the clear.
        text = QString::fromLatin1(line);
    } else {
        r.kind = Received::Stray;
        return r;
    }
    // A line whose text comes to 5 bytes or fewer is Nothing, whether it came scrambled or as a
    // clear "|Usr2|" line.
    r.kind = SplitHead(text, r.cmd, r.data) ? Received::Cmd : Received::Nothing;
    return r;
}
