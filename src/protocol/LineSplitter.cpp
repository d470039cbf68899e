#include "protocol/LineSplitter.h"

#include "protocol/LineCodec.h"

void LineSplitter::Append(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        m_buffer.append(bytes);
}

void LineSplitter::Clear()
{
    m_buffer.clear();
    m_start = 0;
}

qsizetype LineSplitter::FindReturn() const
{
    return m_buffer.indexOf('\r', m_start);
}

void LineSplitter::Compact()
{
    if (m_start == 0)
        return;
    m_buffer.remove(0, m_start);
    m_start = 0;
}

LineSplitter::Outcome LineSplitter::Run(LineCodec& codec, Receiver& receiver, int maxLines)
{
    int taken = 0;
    for (;;) {
        qsizetype cr = FindReturn();
        if (cr < 0) {
            // What was handled goes before more is read, however the last run ended: a receiver
            // that stops after every line must not keep all it was ever sent.
            Compact();
            Append(receiver.More());
            cr = FindReturn();
        }
        if (cr < 0) {
            // Every partial line left waiting is tested, also one behind whole lines of the same
            // read. One whose end is already here is not: an honest line a little longer than
            // the bound, cut by a read, is not taken for a flood.
            if (Waiting() > FloodLimit) {
                Clear();
                return receiver.Flood() ? Outcome::Flooded : Outcome::Stopped;
            }
            return Outcome::Done;
        }
        if (maxLines > 0 && taken == maxLines) {
            Compact();
            return Outcome::More;
        }
        ++taken;
        // A line feed is not removed: it stays at the start of the next line.
        const QByteArray line = m_buffer.sliced(m_start, cr - m_start);
        m_start = cr + 1;
        if (!receiver.TakesLines())
            continue;
        const LineCodec::Received r = codec.Receive(line);
        if (!r.letter.isEmpty() && !receiver.Letter(r.letter))
            return Outcome::Stopped;
        switch (r.kind) {
        case LineCodec::Received::Err:
        case LineCodec::Received::Cod:
            if (!receiver.Err(r.text))
                return Outcome::Stopped;
            break;
        case LineCodec::Received::Cmd:
            if (!receiver.Cmd(r.cmd, r.data))
                return Outcome::Stopped;
            break;
        case LineCodec::Received::Stray:
            Clear();
            receiver.Stray();
            return Outcome::Stray;
        case LineCodec::Received::Nothing:
            break;
        }
    }
}
