#pragma once

#include <QColor>
#include <QTextEdit>
#include <cstdint>
#include <functional>

class QTextCursor;
class QTime;

// The chat and game log pane (the Game window's Chat, the Login window's PlixChat): read-only
// styled lines, each coloured by its first character. Past LineLimit lines it keeps only the
// newest LineSave, and it follows the newest line only while the reader is at the end, so a
// reader who scrolled back is not pulled away.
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

    // Lines are paragraphs; the top visible line is the scroll position.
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

    // Raised at the end of Open; the owner sets LineLimit, LineSave and TimeStamp there.
    std::function<void()> Opened;
    // A key typed into the pane; true consumes it.
    std::function<bool(const QString& key)> KeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Pads the text's end so that the view at the end starts on a whole line: no line is
    // shown cut at the top, whatever the pane's height and the lines' heights.
    void FitLines();
    void AppendRun(QTextCursor& cursor, const QString& text, const QColor& colour, const QFont& font);
};
