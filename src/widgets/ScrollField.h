#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QTextCursor;
class QTime;

// The chat and game log pane (the Game window's Chat, the Login window's PlixChat): read-only
// styled lines, each coloured by its first character. Past LineLimit lines it keeps only the
// newest LineSave, and it follows the newest line only while the reader is at the end, so a
// reader who scrolled back is not pulled away. A pane that may take lines faster than anyone
// reads them draws at a person's pace (DrawEvery).
class ScrollField : public QTextEdit
{
    Q_OBJECT
public:
    explicit ScrollField(QWidget* parent = nullptr);

    // The pane's opening: the defaults below, read-only, then Opened. The owner calls it once,
    // after binding its handlers.
    void Open();
    // One line; "*..." blue, "[name] ..." with the name blue, the rest black. Blank lines are
    // ignored.
    void Add(const QString& text);
    // A foot's cards (CardValues separated by "|") under a blue header, odd values red.
    // owner reads "Your" or "<name>'s".
    void AddFoot(const QString& owner, const QString& cards);
    // The owner changed the pane's size: back to following the newest line.
    void Resized();
    // Cut past the limit, and follow the end if the reader is there.
    void ScrollMe();
    // Moves the view to the last line now, wherever the reader was (the player's own line).
    void FollowEnd();
    // Empties the pane.
    void Clear();

    // Lines are paragraphs; the top visible line is the scroll position. The count and texts are
    // those the pane keeps, drawn yet or not.
    int LineCount() const;
    QString LineText(int line) const;
    int ScrollPosition() const;
    void SetScrollPosition(int line);

    // The time as a stamp shows it: the system's long time format, no zone, no spaces.
    static QString TimeText(const QTime& time);

    int32_t LastScroll = 0;
    int32_t LineLimit = 100;
    bool TimeStamp = false;
    QColor TimeColor{0xFF, 0x00, 0x00};
    int32_t LineSave = 1;
    // 0: every line is drawn as it comes. Above 0: lines are kept as they come (the same ones, cut
    // the same way) and drawn at most once in so many ms: at once when the pane drew nothing that
    // long, else once that long has passed since its last draw, all that came meanwhile in one
    // step; never while the pane is hidden, where they wait until it is shown. Set in Opened,
    // before the first line.
    int32_t DrawEvery = 0;
    // The clock DrawEvery is counted on, in ms; monotonic unless a test sets its own.
    std::function<qint64()> Clock;
    // Running only while a draw is due.
    const QTimer& DrawTimer() const { return m_drawTimer; }

    // Raised at the end of Open; the owner sets LineLimit, LineSave, TimeStamp and DrawEvery there.
    std::function<void()> Opened;
    // A key typed into the pane; true consumes it.
    std::function<bool(const QString& key)> KeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Run
    {
        QString text;
        QColor colour;
        QFont font;
    };
    using Line = std::vector<Run>;

    Line LineOf(const QString& text);
    // The time stamp of a line that comes now.
    QString Stamp();
    Line FootOf(const QString& owner, const QString& cards) const;
    static QString TextOf(const Line& line);
    // A line into the document now, on a paragraph of its own unless the document is empty.
    void Write(const Line& line);
    // DrawEvery above 0: a line kept, cut past LineLimit as the document would be, and a draw due.
    void Keep(Line line);
    void DrawSoon();
    // What was kept since the last draw into the document, in one edit; the whole of what is kept
    // once lines were cut or cleared meanwhile.
    void DrawKept();
    // Pads the text's end so that the view at the end starts on a whole line: no line is
    // shown cut at the top, whatever the pane's height and the lines' heights.
    void FitLines();
    void AppendRun(QTextCursor& cursor, const QString& text, const QColor& colour, const QFont& font);

    QList<Line> m_kept;        // DrawEvery above 0: the lines the pane keeps
    qsizetype m_fresh = 0;     // the newest of them, not drawn yet
    bool m_redraw = false;     // lines cut or cleared since the last draw
    std::optional<qint64> m_drawnAt;   // by Clock
    qint64 m_stampSecond = -1;         // since the epoch, of m_stamp
    QString m_stamp;
    QTimer m_drawTimer;
};
