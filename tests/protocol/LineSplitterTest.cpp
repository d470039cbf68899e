/*
 * Drives LineSplitter through a recording receiver and checks the events it reports, the bytes it
 * leaves waiting and when it calls a flood. Bytes go in with Append. Each Run splits out whole
 * lines ending in a carriage return, decodes them with the LineCodec it is handed and calls back
 * the receiver. The receiver can refuse lines, feed more bytes through More, or stop the run by
 * returning false. The cases cover clear and scrambled lines, reads cut at any byte, the flood
 * bound, the per-run line cap and how much the splitter holds.
 */
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

#include "protocol/LineCodec.h"
#include "protocol/LineSplitter.h"
#include "support/LongestLines.h"

namespace {

// Writes down what the splitter reports, in order.
class Recorder : public LineSplitter::Receiver
{
public:
    // When false, the splitter drops lines without reporting them, as
    // LinesAreDroppedWhileTheOwnerTakesNone checks.
    bool TakesLines() override { return takes; }
    // Hands over the queued bytes once and leaves more empty, so a second call in the same run
    // yields nothing unless a subclass refills it.
    QByteArray More() override { return std::exchange(more, QByteArray()); }
    bool Flood() override { return Note(QStringLiteral("flood")); }
    bool Letter(const QString& l) override { return Note(QStringLiteral("letter:") + l); }
    bool Err(const QString& t) override { return Note(QStringLiteral("err:") + t); }
    bool Cmd(const QString& c, const QString& d) override { return Note(c + QStringLiteral("=") + d); }
    // Stray returns nothing, unlike the other callbacks; the table below expects nothing after a
    // stray line to be read anyway.
    void Stray() override { Note(QStringLiteral("stray")); }

    // Records every event as text and always tells the run to go on.
    bool Note(const QString& e)
    {
        events << e;
        return true;
    }

    bool takes = true;
    QByteArray more;
    QStringList events;
};

// Rolls each text with a codec whose start source returns 0 and ends it with a carriage return,
// giving the bytes a peer would send; in the cases below the first rolled line shows up as a
// letter event ahead of its own command.
QByteArray Scrambled(const QStringList& texts)
{
    LineCodec s;
    s.SetStartSource([] { return 0; });
    QByteArray out;
    for (const QString& t : texts)
        out += s.Roll(t) + '\r';
    return out;
}

// The splitter's bound on bytes that may wait without a return.
constexpr qsizetype kBound = LineSplitter::FloodLimit;

} // namespace

TEST(LineSplitter, LinesAndTheirEvents)
{
    const QByteArray two = Scrambled({QStringLiteral("|Usr2|Dee"), QStringLiteral("|Turn|Dee")});
    // Worked example: in "partial line waits", "Err:x\r" is reported and the five bytes of "Err:y"
    // wait. Exactly kBound bytes with no return only wait, one byte more is a flood whether it
    // comes in one read or two, and bytes behind a whole line are measured on their own.
    const struct
    {
        const char* why;
        QList<QByteArray> chunks;   // one Run after each
        QStringList events;
        // Bytes still waiting after the last Run.
        qsizetype waiting;
    } cases[] = {
        {"clear error, empty", {"Err:\r"}, {"err:"}, 0},
        {"clear error", {"Err:*Banned by Host\r"}, {"err:*Banned by Host"}, 0},
        {"clear error, second colon", {"Err:a:b\r"}, {"err:a"}, 0},
        {"older identification", {"|Usr2|Bob\r"}, {"|Usr2|=Bob"}, 0},
        {"older identification, no name", {"|Usr2|\r"}, {"|Usr2|="}, 0},
        {"letter before the line's own command", {two}, {"letter:B", "|Usr2|=Dee", "|Turn|=Dee"}, 0},
        {"line split over two reads", {two.left(10), two.mid(10)},
         {"letter:B", "|Usr2|=Dee", "|Turn|=Dee"}, 0},
        {"partial line waits", {"Err:x\rErr:y"}, {"err:x"}, 5},
        {"stray clear line: nothing after it is read", {"|Chat|hi\rErr:late\r"}, {"stray"}, 0},
        {"line feed after the return spoils the next line", {"Err:a\r\nErr:b\r"},
         {"err:a", "stray"}, 0},
        {"undecodable scrambled line", {"znk20B7C\r"}, {"err:Cod"}, 0},
        {"the bound's bytes without a return", {QByteArray(kBound, 'z')}, {}, kBound},
        {"one more without a return", {QByteArray(kBound + 1, 'z')}, {"flood"}, 0},
        {"the bound's bytes, then one more", {QByteArray(kBound, 'z'), "z"}, {"flood"}, 0},
        {"the bound's bytes behind a whole line wait", {"Err:x\r" + QByteArray(kBound, 'z')}, {"err:x"}, kBound},
        {"a partial line behind a whole line is tested too", {"Err:x\r" + QByteArray(kBound + 100, 'z')},
         {"err:x", "flood"}, 0},
        {"and one that grows past the bound later",
         {"Err:x\r" + QByteArray(kBound / 2 + 1, 'z'), QByteArray(kBound / 2, 'z')}, {"err:x", "flood"}, 0},
    };
    // Each case starts from a fresh codec, splitter and recorder, so no state carries from one
    // case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LineCodec codec;
        LineSplitter splitter;
        Recorder r;
        // One Run after each chunk stands for one socket read; the recorder's More is empty, so a
        // run sees only the chunks appended so far.
        for (const QByteArray& chunk : c.chunks) {
            splitter.Append(chunk);
            splitter.Run(codec, r);
        }
        EXPECT_EQ(r.events, c.events);
        EXPECT_EQ(splitter.Waiting(), c.waiting);
    }
}

TEST(LineSplitter, LinesAreDroppedWhileTheOwnerTakesNone)
{
    LineCodec codec;
    LineSplitter splitter;
    Recorder r;
    // With takes false, the clear, stray and scrambled lines below must all be consumed without a
    // single event.
    r.takes = false;
    splitter.Append("Err:a\r|Chat|stray\r" + Scrambled({QStringLiteral("|Turn|Al")}));
    EXPECT_EQ(splitter.Run(codec, r), LineSplitter::Outcome::Done);
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_EQ(splitter.Waiting(), 0);
    // NextHash still reads -1, so the scrambled line did not advance the codec.
    EXPECT_EQ(codec.NextHash, -1);
}

TEST(LineSplitter, BytesThatArriveDuringARunAreReadInTheSameRun)
{
    const QByteArray lines = Scrambled({QStringLiteral("|Chat|one"), QStringLiteral("|Chat|two")});
    // The cut falls just past the first carriage return, so only the first line is appended and
    // the second arrives through More during the run.
    const qsizetype cut = lines.indexOf('\r') + 1;
    LineCodec codec;
    LineSplitter splitter;
    Recorder r;
    splitter.Append(lines.left(cut));
    r.more = lines.mid(cut);
    splitter.Run(codec, r);
    // The letter comes from the first scrambled line, ahead of its command.
    EXPECT_EQ(r.events, (QStringList{"letter:B", "|Chat|=one", "|Chat|=two"}));
}

TEST(LineSplitter, ALongLineCutByAReadIsNoFloodWhenItsEndHasArrived)
{
    LineCodec codec;
    LineSplitter splitter;
    Recorder r;
    const QByteArray longText(kBound + 100, 'y');
    // The second line's bytes already exceed the bound, but More supplies its return in the same
    // run, so the splitter has to ask for more before it judges a flood.
    splitter.Append("Err:x\rErr:" + longText);
    r.more = "\r";
    EXPECT_EQ(splitter.Run(codec, r), LineSplitter::Outcome::Done);
    EXPECT_EQ(r.events, (QStringList{"err:x", "err:" + QString::fromLatin1(longText)}));
}

TEST(LineSplitter, MoreIsAskedOnlyOnceTheWaitingLinesAreHandled)
{
    // A source that always has another hundred lines: what the splitter holds must not grow
    // when each pass takes fewer lines than one read brings.
    class Endless : public Recorder
    {
    public:
        // Each call rolls a hundred new numbered lines with its own codec, so the source never
        // runs dry.
        QByteArray More() override
        {
            QByteArray out;
            for (int k = 0; k < 100; ++k)
                out += roller.Roll(QStringLiteral("|Chat|%1").arg(made++)) + '\r';
            return out;
        }
        LineCodec roller;
        int made = 0;
    };
    LineCodec codec;
    LineSplitter splitter;
    Endless r;
    qsizetype most = 0;
    for (int pass = 0; pass < 50; ++pass) {
        // The third argument caps a run at 64 lines, and every pass is expected to end with More.
        EXPECT_EQ(splitter.Run(codec, r, 64), LineSplitter::Outcome::More);
        most = std::max(most, splitter.Waiting());
    }
    // One read's worth at most, and every line in order.
    EXPECT_LT(most, 100 * 40);
    // The one extra event is the letter from the first scrambled line; after it, the 64 lines of
    // every pass follow in the order they were made.
    ASSERT_EQ(r.events.size(), 1 + 50 * 64);
    for (int k = 0; k < 50 * 64; ++k)
        ASSERT_EQ(r.events[k + 1], QStringLiteral("|Chat|=%1").arg(k));
}

TEST(LineSplitter, AReceiverThatGoesAwayStopsTheRun)
{
    class Leaving : public Recorder
    {
    public:
        // Records the command, then returns false to ask the splitter to stop.
        bool Cmd(const QString& c, const QString& d) override
        {
            Recorder::Cmd(c, d);
            return false;
        }
    };
    LineCodec codec;
    LineSplitter splitter;
    Leaving r;
    splitter.Append("|Usr2|A\r|Usr2|B\r");
    // The second line is never reported once the first callback has returned false.
    EXPECT_EQ(splitter.Run(codec, r), LineSplitter::Outcome::Stopped);
    EXPECT_EQ(r.events, QStringList{"|Usr2|=A"});
}

TEST(LineSplitter, AReceiverThatRestsAfterEveryLineKeepsNoMoreThanABound)
{
    // A link past its allowance takes one line and rests: the splitter stops after each line, far
    // more than it may keep arrives in pieces, and what it keeps stays bounded.
    class Resting : public Recorder
    {
    public:
        // Each read is 1024 bytes short of ReadAhead and is made of lines carrying about 400
        // characters of text.
        QByteArray More() override
        {
            QByteArray out;
            while (out.size() < LineSplitter::ReadAhead - 1024)
                out += roller.Roll(QStringLiteral("|Chat|%1 ").arg(made++) + QString(400, u'x')) + '\r';
            return out;
        }
        // Counts chat commands and stops the run after every command; letters go through Letter,
        // which keeps the run going.
        bool Cmd(const QString& c, const QString&) override
        {
            if (c == QLatin1String("|Chat|"))
                ++handled;
            return false;
        }
        LineCodec roller;
        int made = 0;
        int handled = 0;
    };
    LineCodec codec;
    LineSplitter splitter;
    Resting r;
    qsizetype most = 0;
    // Runs until 20 * MaxHeld / 400 lines of about 400 characters have been made, some twenty
    // times MaxHeld of text, far more than the splitter may keep.
    while (r.made < 20 * LineSplitter::MaxHeld / 400) {
        ASSERT_EQ(splitter.Run(codec, r), LineSplitter::Outcome::Stopped);
        // Held is read after every stopped run, while bytes fed by More may still be waiting.
        most = std::max(most, splitter.Held());
    }
    EXPECT_LE(most, LineSplitter::MaxHeld);
    // More than half as many lines as the loop's end condition must have been handled, so bounding
    // what is held did not stall reading.
    EXPECT_GT(r.handled, 10 * LineSplitter::MaxHeld / 400);
}

TEST(LineSplitter, TheLongestHonestLinesCutAnywhereIntoTwoReadsAreNoFlood)
{
    // The network may cut a line after any byte and the receiver may read the first piece and
    // wait; neither piece may look like a flood, on any link.
    QVector<longest::Line> lines = longest::All();
    // And the longest line any program can make.
    lines.append(longest::Line{"the longest text a line carries",
                               QStringLiteral("|Chat|") + QString(LineCodec::MaxText - 6, u'y')});
    for (const longest::Line& l : lines) {
        SCOPED_TRACE(l.link);
        LineCodec sender;
        // A fresh codec rolls each line, so it decodes as a link's first line and brings a letter
        // event.
        const QByteArray line = sender.Roll(l.text) + '\r';
        ASSERT_GT(line.size(), 1);
        // The line without its return must fit within the flood bound, or the cuts below would
        // prove nothing.
        ASSERT_LE(line.size() - 1, kBound);
        QString cmd, data;
        ASSERT_TRUE(LineCodec::SplitHead(l.text, cmd, data));
        const QStringList whole{QStringLiteral("letter:B"), cmd + u'=' + data};
        QList<qsizetype> flooded;
        // Tries every cut from after the first byte to just before the return, each on a fresh
        // splitter.
        for (qsizetype cut = 1; cut < line.size(); ++cut) {
            LineCodec codec;
            LineSplitter splitter;
            Recorder r;
            splitter.Append(line.first(cut));
            // The first piece must only wait: the run ends Done with no event.
            const bool waited = splitter.Run(codec, r) == LineSplitter::Outcome::Done && r.events.isEmpty();
            const bool held = splitter.Held() <= LineSplitter::MaxHeld;
            splitter.Append(line.sliced(cut));
            splitter.Run(codec, r);
            // A cut fails if the first piece reported anything, if more than MaxHeld was held, or
            // if the two runs did not yield exactly the letter and the command.
            if (!waited || !held || r.events != whole)
                flooded << cut;
        }
        EXPECT_TRUE(flooded.isEmpty()) << flooded.size() << " cuts fail, the first after byte "
                                       << (flooded.isEmpty() ? 0 : flooded.first());
    }
}

TEST(LineSplitter, MoreThanTheBoundWithoutAReturnIsStillAFloodWhereverItIsCut)
{
    const QByteArray over(kBound + 1, 'z');
    // Cuts after the first byte, in the middle and exactly at the bound. The first piece alone
    // never exceeds the bound, so only the second Run may flood.
    for (qsizetype cut : {qsizetype(1), kBound / 2, kBound}) {
        SCOPED_TRACE(cut);
        LineCodec codec;
        LineSplitter splitter;
        Recorder r;
        splitter.Append(over.first(cut));
        EXPECT_EQ(splitter.Run(codec, r), LineSplitter::Outcome::Done);
        splitter.Append(over.sliced(cut));
        EXPECT_EQ(splitter.Run(codec, r), LineSplitter::Outcome::Flooded);
        EXPECT_EQ(r.events, QStringList{"flood"});
        // After a flood the splitter keeps nothing.
        EXPECT_EQ(splitter.Held(), 0);
    }
}
