// Feeds arbitrary bytes through the line splitter and Unroll, on a link seeded with a stamp and
// on one that is not, and checks what comes out: only characters of the line set, counters
// untouched by a refused line, and every accepted text scrambled again and read back unchanged.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "protocol/LineCodec.h"
#include "protocol/LineSplitter.h"

namespace {

constexpr uint32_t kStamp = 704213005u;

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool InSet(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return LineCodec::InCharacterSet(c.unicode()); });
}

// Scrambles a text at one end and reads it at the other; both ends in step.
class Mirror
{
public:
    explicit Mirror(bool seeded)
    {
        m_out.SetStartSource([] { return 0; });
        m_out.HashType = QStringLiteral("B");
        if (seeded) {
            m_out.Seed(kStamp);
            m_in.Seed(kStamp);
        }
    }

    void RoundTrip(const QString& text)
    {
        if (text.size() == 1) {
            // Sent, but too short to be taken on arrival; kept off the mirror to stay in step.
            LineCodec out, in;
            out.HashType = QStringLiteral("B");
            const QByteArray line = out.Roll(text);
            Check(line.isEmpty() || (line.size() == 8 && !in.Unroll(line).ok));
            return;
        }
        const QByteArray line = m_out.Roll(text);
        Check(line.isEmpty() == (text.isEmpty() || !InSet(text) || text.size() > LineCodec::MaxText));
        if (line.isEmpty())
            return;
        // No line sent is one the other end takes for a flood.
        Check(line.size() == 6 + 2 * text.size() && line.size() <= LineSplitter::FloodLimit);
        const LineCodec::Unrolled u = m_in.Unroll(line);
        Check(u.ok && u.text == text);
    }

private:
    LineCodec m_out;
    LineCodec m_in;
};

// Stands in for the socket: takes what the splitter reports and closes as the socket would.
class Sink : public LineSplitter::Receiver
{
public:
    explicit Sink(Mirror& mirror) : m_mirror(mirror) {}

    bool TakesLines() override { return open; }
    bool Flood() override
    {
        open = false;
        return true;
    }
    bool Letter(const QString& letter) override
    {
        Check(letter.size() == 1);
        return true;
    }
    bool Err(const QString& text) override
    {
        Check(text.indexOf(u'\r') < 0);
        return true;
    }
    bool Cmd(const QString& cmd, const QString& data) override
    {
        Check(!cmd.isEmpty() && cmd.size() <= 6);
        const QString text = cmd + data;
        Check(text.indexOf(u'\r') < 0);
        // A clear "|Usr2|" line may carry any byte; a decoded one only the line set.
        if (InSet(text))
            m_mirror.RoundTrip(text);
        else
            Check(cmd == QStringLiteral("|Usr2|"));
        return true;
    }
    void Stray() override { open = false; }

    bool open = true;

private:
    Mirror& m_mirror;
};

void Link(const uint8_t* data, size_t size, bool seeded)
{
    LineCodec codec;
    if (seeded)
        codec.Seed(kStamp);
    Mirror mirror(seeded);
    LineSplitter splitter;
    Sink sink(mirror);

    // The first byte decides how the rest arrives: in reads of 1 to 64 bytes.
    const size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    for (size_t at = 1; at < size && sink.open; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        splitter.Append(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(n)));
        const LineSplitter::Outcome outcome = splitter.Run(codec, sink);
        if (outcome == LineSplitter::Outcome::Done)
            Check(splitter.Waiting() <= LineSplitter::FloodLimit);
        else
            Check(splitter.Waiting() == 0 && !sink.open);
    }

    // The whole input as one received line: a refusal leaves the counters where they were.
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int32_t expected : {-1, 0, 42}) {
        LineCodec receiver;
        if (seeded)
            receiver.Seed(kStamp);
        receiver.NextHash = expected;
        receiver.HashType = QStringLiteral("A");
        const LineCodec::Unrolled u = receiver.Unroll(line);
        if (u.ok) {
            Check(InSet(u.text) && u.text.size() * 2 + 6 == size);
            if (expected == -1 && u.letter.isEmpty())
                Check(receiver.NextHash == -1);   // nothing learnt from a numbered line
            else
                Check(receiver.NextHash >= 0 && receiver.NextHash <= 99);
        } else {
            Check(u.text.isEmpty() && receiver.NextHash == expected);
            Check(receiver.HashType == QStringLiteral("A"));
        }
    }

    // The input as a text to send.
    mirror.RoundTrip(QString::fromLatin1(line));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Link(data, size, false);
    Link(data, size, true);
    return 0;
}
