#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class LineCodec;

// Cuts the received byte stream into lines at carriage returns and guards against a peer that
// sends without them. Holds no socket: the bytes are handed in, and what the lines mean goes to
// a Receiver, so the same code serves the connection and the fuzzer.
class LineSplitter
{
public:
    // More waiting bytes than this, none of them a carriage return, is a flood. Well above the
    // longest line any program sends (about 2.5 KB: a relayed |Deal| of every card of eight decks,
    // docs/PROTOCOL.md 1.1), so such a line cut anywhere by the network is never taken for one;
    // LineCodec::Roll makes no longer line.
    static constexpr qsizetype FloodLimit = 8192;
    // Lines a connection takes in one pass of the event loop; the rest wait for the next pass,
    // so one peer's burst cannot keep the others (and the writing of its relays) waiting.
    static constexpr int LinesPerPass = 64;
    // What a connection's socket may hold received and not yet taken (its read buffer's bound).
    // Bytes are taken from the socket only once the lines before them are handled, so the rest
    // stays with the kernel, whose window then slows a fast sender down instead of this program
    // growing. Far above any line a peer sends.
    static constexpr qint64 ReadAhead = 64 * 1024;
    // The most a connection holds received: the socket's share, what the splitter took in one
    // go, and the partial line before it, which came in the reads before (a longer one is a
    // flood unless its end came with it).
    static constexpr qint64 MaxHeld = 3 * ReadAhead;
    static_assert(2 * ReadAhead + FloodLimit <= MaxHeld);

    // The owner of the stream. Each report returns false when the owner is gone (it was deleted
    // by a handler) or holds the rest of its lines for now; the run then stops without touching
    // anything, and a later run goes on after the last line reported.
    class Receiver
    {
    public:
        virtual ~Receiver() = default;
        // Lines are passed on only while this holds (connected and not closing); else dropped.
        virtual bool TakesLines() = 0;
        // Bytes that arrived and were not taken yet. Asked only when no whole line waits.
        virtual QByteArray More() { return {}; }
        virtual bool Flood() = 0;
        virtual bool Letter(const QString& letter) = 0;
        virtual bool Err(const QString& text) = 0;
        virtual bool Cmd(const QString& cmd, const QString& data) = 0;
        virtual void Stray() = 0;
    };

    enum class Outcome {
        Done,      // every whole line handled; a partial line waits
        Flooded,   // Flood was reported; the waiting bytes are gone
        Stray,     // a clear line of no known kind: nothing after it is read
        Stopped,   // the receiver is gone, or holds its lines
        More       // stopped at the line bound: whole lines still wait
    };

    void Append(QByteArrayView bytes);
    // Bytes received and not yet taken as lines.
    qsizetype Waiting() const { return m_buffer.size() - m_start; }
    // Bytes kept, taken as lines or not: at most one read and a partial line.
    qsizetype Held() const { return m_buffer.size(); }
    void Clear();

    // One data event: the whole lines, at most maxLines of them (0: all), and the flood test of
    // the partial line left waiting after them. More bytes are asked of the receiver only when no whole
    // line is left, so the splitter never holds more than one read ahead of the lines.
    Outcome Run(LineCodec& codec, Receiver& receiver, int maxLines = 0);

private:
    qsizetype FindReturn() const;
    void Compact();

    QByteArray m_buffer;
    qsizetype m_start = 0;   // where the first line not yet taken begins
};
