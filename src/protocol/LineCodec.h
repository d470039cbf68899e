#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "protocol/KeyStream.h"
#include "protocol/LineSplitter.h"

// The scrambling of one link, both directions, without a socket: turns a text into a "znk2" line
// and a received line back into text, keeps the sequence numbers, the peer's protocol letter and
// the two key-stream generators, and sorts received lines into their kinds.
//
// Text is held as QString but may only carry tab, 32..126 and 192..255, each character standing
// for its Latin-1 code: that code is what is scrambled, and a decoded code becomes that character.
class LineCodec
{
public:
    // Fixed for every end of every link.
    static constexpr double Multiplier = 7919.0;
    // The shortest line Unroll takes: the tag, the header and one hex pair.
    static constexpr qsizetype MinLine = 9;
    // The most characters a text may have: its line must not be taken for a flood at the other
    // end, whichever program sends it.
    static constexpr qsizetype MaxText = (LineSplitter::FloodLimit - 6) / 2;

    struct Unrolled
    {
        bool ok = false;
        QString text;
        QString letter;   // the peer's letter when the header carried one
    };

    // One received line, sorted by its first bytes.
    struct Received
    {
        enum Kind {
            Nothing,   // decoded to 5 bytes or fewer: dropped without an event
            Cmd,       // cmd (the first 6 bytes) and data (the rest)
            Err,       // a clear "Err:" line; text is what stands between its first two colons
            Cod,       // a scrambled line that Unroll refused
            Stray      // a clear line of no known kind: the connection is closed
        };
        Kind kind = Nothing;
        QString cmd;
        QString data;
        QString text;
        QString letter;   // set when a scrambled line's header carried a letter
    };

    LineCodec();
    // A copy has key streams of its own, each where the original's stands.
    LineCodec(const LineCodec& other);
    LineCodec& operator=(const LineCodec& other);
    LineCodec(LineCodec&&) = default;
    LineCodec& operator=(LineCodec&&) = default;

    // A new connection: no line sent or received yet, no letter, no generators.
    void Reset();
    // Both generators made anew from one stamp value.
    void Seed(uint32_t value);
    bool Seeded() const { return rSeed && uSeed; }
    // Where the random start number 0..9 of a connection's first line comes from.
    void SetStartSource(std::function<int()> source);

    // The scrambled line without its carriage return, or empty when the text is empty, longer
    // than MaxText or holds a character that cannot go to this peer (nothing of the state
    // changes then).
    QByteArray Roll(const QString& text);
    // The text of one received scrambled line (without its carriage return); not ok when refused.
    Unrolled Unroll(QByteArrayView line);
    // One received line of any kind (without its carriage return).
    Received Receive(QByteArrayView line);

    // Tab, 32..126 or 192..255.
    static bool InCharacterSet(uint code);
    // The text without the characters a line cannot carry, so typed text is not lost whole.
    static QString Carriable(const QString& text);
    // The 7-bit character that stands for code 192..255 at a peer of the older protocol, 0 when
    // there is none.
    static char AsciiEquivalent(uint code);
    // The key of character number position (1-based) under stream value m.
    static int Key(int position, double m);
    // A protocol letter is current ("B" or later) by the code of its first character.
    static bool IsCurrent(const QString& letter);
    // Splits a decoded text into the 6-byte head and the rest, counting bytes of its UTF-8 form;
    // false when the text is 5 bytes or shorter.
    static bool SplitHead(const QString& text, QString& cmd, QString& data);

    int32_t LastHash = -1;   // sequence number of the last line sent; -1 before the first
    int32_t NextHash = -1;   // number expected on the next line received; -1 while unknown
    QString HashType;        // the peer's protocol letter, empty until it arrives
    // The key streams, made only once seeded: each holds a generator of about 5 KB, which a
    // connection that never identifies (a crowd at the host's door) should not cost.
    std::unique_ptr<KeyStream> uSeed;   // receive key stream
    std::unique_ptr<KeyStream> rSeed;   // send key stream

private:
    std::function<int()> m_startSource;
};
