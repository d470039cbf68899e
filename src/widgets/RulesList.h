#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>

class RuleCells;

// The Game window's rules list (Options): shows the cells of a RuleCells (znkGlobals::Options
// by default) and paints the value column in colours that carry game state: the round's
// meld minimum, the red book value, the wild book. The value column's heading is the switch
// of AutoDraw. The list never sorts, never keeps a selection and passes its focus on.
class RulesList : public QTableView
{
    Q_OBJECT
public:
    explicit RulesList(QWidget* parent = nullptr);
    RulesList(RuleCells& cells, QWidget* parent);
    ~RulesList() override;

    RuleCells& Cells() const { return *m_cells; }

    // One coloured run of a cell's text, x pixels right of the text origin.
    struct TextRun
    {
        QString text;
        QColor colour;
        int x;
    };
    // The coloured runs of a cell; empty when the cell is drawn plainly.
    QList<TextRun> CellRuns(int row, int column) const;
    // Draws the text of the cell at (row, column) with its origin (x, baseline y) in
    // colours; false when the cell is left to plain drawing.
    bool CellTextPaint(QPainter& g, int row, int column, int x, int y) const;
    // A press on a heading. The value column's flips AutoDraw and its heading, or only
    // beeps while the Discards rule is "No Draw". Always true: nothing sorts.
    bool HeaderPressed(int column);
    // AutoDraw and the heading that names it together (the window forces it on for "No Draw").
    void SetAutoDraw(bool on);
    // Repaint after RoundIdx or CanPlay changed.
    void Redraw();

    // Draw two at once when the pile could be taken but the hand cannot use it. The Game
    // window reads it; only the heading click and SetAutoDraw change it.
    bool AutoDraw = true;
    // The heading shown as pressed.
    int HeadingIndex = 1;

    // The Game window's CanPlay: the round's value turns green once the local side has melded.
    std::function<bool()> CanPlay;
    // Where the focus goes when the list gets it (the chat pane).
    QPointer<QWidget> FocusTarget;

    static constexpr int TextOffset = 4;
    static constexpr int RowHeight = 11;
    static constexpr int HeadingHeight = 12;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void updateGeometries() override;

private:
    RuleCells* m_cells;
    int m_watch = 0;
};
