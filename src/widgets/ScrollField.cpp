/*
 * Turns each incoming line into runs of text, colour and font (LineOf, FootOf) and puts them into
 * the document in one of two ways. With DrawEvery at 0, Add and AddFoot write at once and ScrollMe
 * cuts the oldest paragraphs. Above 0, Keep stores lines in m_kept, cut the same way, and DrawSoon
 * and DrawKept append only the undrawn tail, or rebuild everything after a cut or Clear, at most
 * once per DrawEvery ms on Clock. Both paths then run FitLines, and they follow the end only if
 * the reader's top line was at least LastScroll - 1.
 */
#include "widgets/ScrollField.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <chrono>
#include <cmath>
#include <QTextDocument>
#include <QDateTime>
#include <QTime>

#include "shell/znkGlobals.h"
#include "widgets/TypedKey.h"

namespace {
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Black(0x00, 0x00, 0x00);
} // namespace

ScrollField::ScrollField(QWidget* parent) : QTextEdit(parent)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(12);
    setFont(f);
    setReadOnly(true);
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A log that only grows: an undo history would keep every cut line alive.
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(2);
    // One arrow click is one line, so it does not stop the pane from following.
    verticalScrollBar()->setSingleStep(fontMetrics().lineSpacing());
    // Milliseconds on steady_clock, so setting the wall clock cannot stretch or shorten the pause
    // between draws.
    Clock = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    };
    // One shot per due draw: DrawSoon starts it only when it is idle, and DrawKept stops it when
    // it draws first.
    m_drawTimer.setSingleShot(true);
    // Never before its time: the pause between draws is what the pane promises.
    m_drawTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_drawTimer, &QTimer::timeout, this, [this] { DrawKept(); });
}

void ScrollField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        verticalScrollBar()->setSingleStep(fontMetrics().lineSpacing());
    QTextEdit::changeEvent(event);
}

void ScrollField::Open()
{
    LineLimit = 100;
    LineSave = 1;
    DrawEvery = 0;
    TimeColor = Red;
    setReadOnly(true);
    if (Opened)
        Opened();
}

void ScrollField::AppendRun(QTextCursor& cursor, const QString& text, const QColor& colour, const QFont& font)
{
    if (text.isEmpty())
        return;
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    cursor.insertText(text, format);
}

ScrollField::Line ScrollField::LineOf(const QString& text)
{
    const QFont plain = font();
    Line line;
    if (TimeStamp) {
        QFont courier(QStringLiteral("Courier"));
        // pixelSize is -1 for a font sized in points, so the stamp copies whichever kind of size
        // the pane's font has.
        if (plain.pixelSize() > 0)
            courier.setPixelSize(plain.pixelSize());
        else
            courier.setPointSizeF(plain.pointSizeF());
        line.push_back({Stamp(), TimeColor, courier});
        line.push_back({QStringLiteral(" "), Black, plain});
    }
    // For "[Ann] hi", close is 4, giving "[" black, "Ann" blue and "] hi" black; a "[" with no "]"
    // gives -1 and takes the plain branch.
    const qsizetype close = text.startsWith(u'[') ? text.indexOf(u']') : -1;
    if (close > 0) {
        line.push_back({QStringLiteral("["), Black, plain});
        line.push_back({text.mid(1, close - 1), Blue, plain});
        line.push_back({text.mid(close), Black, plain});
    } else {
        // "[" without a closing bracket is no player's line: plain black.
        line.push_back({text, text.startsWith(u'*') ? Blue : Black, plain});
    }
    return line;
}

ScrollField::Line ScrollField::FootOf(const QString& owner, const QString& cards) const
{
    const QFont plain = font();
    Line line{{QStringLiteral("*") + owner + QStringLiteral(" Foot:"), Blue, plain}};
    static const char* const names[] = {" J", " Q", " K", " A", " 2", " Joker"};
    for (const QString& field : cards.split(u'|')) {
        const int v = znkGlobals::LeadingNumber(field);
        if (v < 1 || v > 54)
            continue;
        // Four values per rank from 3 up: v 1 gives 3, v 41 gives 13 and the " K" label, v 45
        // gives 14 and " A", v 53 and 54 both give 16 and " Joker".
        const int f = (v + 3) / 4 + 2;
        const QString label = f >= 11 ? QString::fromLatin1(names[f - 11]) : QStringLiteral(" ") + QString::number(f);
        line.push_back({label, (v % 2) ? Red : Black, plain});
    }
    return line;
}

QString ScrollField::TextOf(const Line& line)
{
    QString text;
    for (const Run& run : line)
        text += run.text;
    return text;
}

void ScrollField::Write(const Line& line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertBlock();
    for (const Run& run : line)
        AppendRun(cursor, run.text, run.colour, run.font);
}

void ScrollField::Add(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    if (DrawEvery > 0) {
        Keep(LineOf(text));
        return;
    }
    Write(LineOf(text));
    ScrollMe();
}

void ScrollField::AddFoot(const QString& owner, const QString& cards)
{
    if (cards.isEmpty())
        return;
    if (DrawEvery > 0) {
        // A foot always starts a paragraph of its own, an empty pane's first one too.
        if (m_kept.isEmpty()) {
            m_kept.append(Line{});
            ++m_fresh;
        }
        Keep(FootOf(owner, cards));
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // Unlike Write, a paragraph break is always inserted, so on an empty document the foot starts
    // on the second paragraph; the kept path above matches this with its empty Line.
    cursor.insertBlock();
    for (const Run& run : FootOf(owner, cards))
        AppendRun(cursor, run.text, run.colour, run.font);
    ScrollMe();
}

void ScrollField::Keep(Line line)
{
    m_kept.append(std::move(line));
    ++m_fresh;
    // With LineLimit 100 and LineSave 1, the 101st line removes the 100 oldest and leaves only
    // itself; LineSave is clamped to LineLimit and at least one line always stays.
    if (LineLimit > 0 && m_kept.size() > LineLimit) {
        if (LineLimit < LineSave)
            LineSave = LineLimit;
        m_kept.remove(0, m_kept.size() - qMax(1, LineSave));
        // The drawn paragraphs no longer match m_kept, so the next draw rebuilds the document.
        m_redraw = true;
    }
    m_fresh = qMin(m_fresh, m_kept.size());
    DrawSoon();
}

void ScrollField::DrawSoon()
{
    // A hidden pane draws when it is shown. The timer is started by what comes and only while a
    // draw is due, so an idle pane costs nothing.
    if (!isVisible())
        return;
    // With DrawEvery 250 and the last draw at 1000, a line at 1100 waits 150 ms on the timer, and
    // one at 1300 gets -50 and draws now. With no draw yet there is no wait, and the cap at
    // DrawEvery bounds the wait if Clock runs backwards. An active timer is left alone, so a
    // steady stream of lines does not push the draw back.
    const qint64 wait = m_drawnAt ? qMin<qint64>(*m_drawnAt + DrawEvery - Clock(), DrawEvery) : 0;
    if (wait <= 0)
        DrawKept();
    else if (!m_drawTimer.isActive())
        m_drawTimer.start(int(wait));
}

void ScrollField::DrawKept()
{
    if (!isVisible() || (!m_redraw && m_fresh == 0))
        return;
    m_drawTimer.stop();
    m_drawnAt = Clock();
    const bool cut = m_redraw;
    // Measured before the edit moves the view; after a cut the view always follows, since the
    // reader's line may be gone.
    const bool follow = cut || ScrollPosition() >= LastScroll - 1;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    qsizetype from = m_kept.size() - m_fresh;
    if (cut) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        from = 0;
    }
    for (qsizetype k = from; k < m_kept.size(); ++k) {
        cursor.movePosition(QTextCursor::End);
        if (k > 0)
            cursor.insertBlock();
        for (const Run& run : m_kept[k])
            AppendRun(cursor, run.text, run.colour, run.font);
    }
    cursor.endEditBlock();
    m_fresh = 0;
    m_redraw = false;
    FitLines();
    if (!follow)
        return;
    FollowEnd();
    if (cut)
        viewport()->update();
}

void ScrollField::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    if (DrawEvery > 0)
        DrawKept();
}

int ScrollField::LineCount() const
{
    // An empty pane is one empty line, as an empty document is one empty paragraph.
    if (DrawEvery > 0)
        return int(qMax<qsizetype>(1, m_kept.size()));
    return document()->blockCount();
}

QString ScrollField::LineText(int line) const
{
    if (DrawEvery > 0)
        return line >= 0 && line < m_kept.size() ? TextOf(m_kept[line]) : QString();
    return document()->findBlockByNumber(line).text();
}

int ScrollField::ScrollPosition() const
{
    // Half a pixel down, so a line whose top is exactly at the edge counts as the top one.
    const qreal top = verticalScrollBar()->value() + 0.5;
    // The hit test at the left margin and the view's top y finds the nearest position (FuzzyHit),
    // and that position's block number is the top line.
    const int hit = document()->documentLayout()->hitTest(QPointF(document()->documentMargin(), top), Qt::FuzzyHit);
    if (hit < 0)
        return 0;
    return document()->findBlock(hit).blockNumber();
}

void ScrollField::SetScrollPosition(int line)
{
    const QTextBlock block = document()->findBlockByNumber(qBound(0, line, document()->blockCount() - 1));
    const QRectF box = document()->documentLayout()->blockBoundingRect(block);
    verticalScrollBar()->setValue(qRound(box.top()));
}

void ScrollField::ScrollMe()
{
    bool follow = ScrollPosition() >= LastScroll - 1;
    bool cut = false;
    const int count = document()->blockCount();
    if (LineLimit > 0 && count > LineLimit) {
        if (LineLimit < LineSave)
            LineSave = LineLimit;
        // With 101 paragraphs and LineSave 1, keepFrom is 100: everything before paragraph 100's
        // start is removed, leaving one.
        const int keepFrom = count - qMax(1, LineSave);
        QTextCursor cursor(document());
        cursor.setPosition(0);
        cursor.setPosition(document()->findBlockByNumber(keepFrom).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        follow = true;
        cut = true;
    }
    FitLines();
    if (!follow)
        return;
    FollowEnd();
    if (cut)
        viewport()->update();
}

void ScrollField::FollowEnd()
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // The top line at the end is remembered; a later ScrollPosition at or one above it still
    // counts as following.
    LastScroll = ScrollPosition();
}

void ScrollField::FitLines()
{
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const QTextBlock last = doc->lastBlock();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // Where the view's top is with the view at the end and no padding.
    const qreal textEnd = layout->blockBoundingRect(last).bottom() + margin;
    const qreal top = qRound(textEnd) - viewport()->height();
    qreal pad = 0;
    // Walks back from the last block to the one holding the view's top; a text shorter than the
    // view (top at or below 0) needs no pad.
    for (QTextBlock block = last; top > 0 && block.isValid(); block = block.previous()) {
        const QRectF box = layout->blockBoundingRect(block);
        if (box.top() > top)
            continue;
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal lineTop = box.top() + line.y();
            // A line at 100 with height 14 and the top at 105 gives pad ceil(9) = 9, so the view
            // at the end starts at 114; less than half a pixel into a line gives no pad.
            if (top >= lineTop && top < lineTop + line.height()) {
                // A line cut at the top: move the end on by the rest of it.
                if (top - lineTop >= 0.5)
                    pad = std::ceil(lineTop + line.height() - top);
                break;
            }
        }
        break;
    }
    QTextFrame* root = doc->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (qFuzzyCompare(format.bottomMargin(), margin + pad))
        return;
    format.setBottomMargin(margin + pad);
    root->setFrameFormat(format);
}

void ScrollField::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    FitLines();
}

void ScrollField::Resized()
{
    // With the view at the top and LastScroll 0, ScrollMe's test (0 >= -1) passes and the view
    // goes to the end.
    verticalScrollBar()->setValue(0);
    LastScroll = 0;
    ScrollMe();
}

void ScrollField::Clear()
{
    // m_redraw with nothing kept makes DrawKept empty the document and add nothing back.
    if (DrawEvery > 0) {
        m_kept.clear();
        m_fresh = 0;
        m_redraw = true;
        DrawSoon();
        return;
    }
    document()->clear();
    LastScroll = 0;
    FitLines();
}

QString ScrollField::Stamp()
{
    // The local time looks the zone up again on every call (a file's status each time): a pane
    // taking thousands of lines a second makes its stamp once a second.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms / 1000 != m_stampSecond) {
        m_stampSecond = ms / 1000;
        m_stamp = TimeText(QDateTime::fromMSecsSinceEpoch(ms).time());
    }
    return m_stamp;
}

QString ScrollField::TimeText(const QTime& time)
{
    const QLocale locale = QLocale::system();
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Drop the time zone: a stamp in front of every chat line has no room for it.
    QString noZone;
    bool quoted = false;
    // A quote mark toggles a literal section, where a 't' is kept as text; "h:mm:ss AP t" becomes
    // "h:mm:ss AP", and once spaces are removed a stamp reads like "3:04:05PM".
    for (const QChar ch : format) {
        if (ch == u'\'')
            quoted = !quoted;
        if (!quoted && ch == u't')
            continue;
        noZone += ch;
    }
    QString text = locale.toString(time, noZone.trimmed());
    text.removeIf([](QChar ch) { return ch.isSpace(); });
    return text;
}

void ScrollField::keyPressEvent(QKeyEvent* event)
{
    // Command chords skip KeyDown and go to QTextEdit; other keys go to KeyDown as TypedKey text
    // and stop there when it returns true.
    if (!TypedKey::IsCommand(*event) && KeyDown && KeyDown(TypedKey::Text(*event))) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
