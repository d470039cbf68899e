#include "protocol/FirstLine.h"

#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"

FirstLine::Verdict FirstLine::Judge(QByteArrayView bytes)
{
    LineCodec codec;
    qsizetype start = 0;
    for (;;) {
        const qsizetype cr = bytes.indexOf('\r', start);
        // Counted from the first byte: the lines too short to be commands count as well.
        if (cr < 0)
            return bytes.size() > MaxBytes ? Verdict::Flood : Verdict::Wait;
        if (cr > MaxBytes)
            return Verdict::Flood;
        const LineCodec::Received r = codec.Receive(bytes.sliced(start, cr - start));
        start = cr + 1;
        switch (r.kind) {
        case LineCodec::Received::Nothing:
            // Too short to be a command: the table passes over it, and so do we.
            continue;
        case LineCodec::Received::Cmd:
            switch (GameLine::ReadKind(r.cmd)) {
            case GameLine::Kind::Usr2:
            case GameLine::Kind::Usr3:
                return Verdict::Hand;
            default:
                // A relayed player's |Prxy| comes only from the host's own bridges, which the door
                // hands over unread.
                return Verdict::Refuse;
            }
        case LineCodec::Received::Err:
        case LineCodec::Received::Cod:
        case LineCodec::Received::Stray:
            return Verdict::Close;
        }
    }
}
