#pragma once

#include <QString>
#include <array>
#include <functional>
#include <map>

// The table's copy of the rules in force: six rows of four text cells and a heading row.
// The Game window's rules list shows it; card points, the stock, the book rules and the
// robots read it back cell by cell, so it lives apart from any widget.
class RuleCells
{
public:
    static constexpr int Rows = 6;
    static constexpr int Columns = 4;

    RuleCells();
    void Reset();

    // The rows, in the order the rules list shows them; the Books row also holds the wild
    // book, the Black/Red row both requirements.
    enum Row : int { DecksRow = 0, RoundsRow, BooksRow, ThreesRow, DiscardsRow, BlackRedRow };
    // A rule row's chosen item, and the text the list shows for it.
    static constexpr int ChoiceColumn = 0;
    static constexpr int TextColumn = 2;

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // The number a cell begins with, 0 when none.
    int Number(int row, int column) const;

    // One name per rule, read the one way every check reads it.
    int Decks() const { return Number(DecksRow, ChoiceColumn); }
    int Rounds() const { return Number(RoundsRow, ChoiceColumn); }
    int Books() const { return Number(BooksRow, ChoiceColumn); }
    int Threes() const { return Number(ThreesRow, ChoiceColumn); }
    int Discards() const { return Number(DiscardsRow, ChoiceColumn); }
    // 0: no wild book; above 0 the wild book's choice.
    int WildBook() const { return Number(BooksRow, 3); }
    // Complete black (red) books needed beyond the first.
    int BlackBooks() const { return Number(BlackRedRow, 0); }
    int RedBooks() const { return Number(BlackRedRow, 3); }
    // Threes are played onto slot 0 (rather than scored where they lie).
    bool ThreesPlay() const { return Threes() == 0; }
    // Slot 0 takes the threes and is also the wild book: open while either can be played.
    bool FirstSlotOpen() const { return ThreesPlay() || WildBook() > 0; }
    // The book requirements and the wild book, with the Black/Red row's text.
    void SetBookRules(int black, int red, int wild);
    // The Rounds row repainted (its minimum takes the colour of a side that has melded).
    void RefreshRounds();

    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);

    // Called after every change, so a view can repaint.
    std::function<void()> Changed;

    // Views (the rules list) follow changes here, so Changed stays free for the owner.
    // Watch returns a key for Unwatch.
    int Watch(std::function<void()> view);
    void Unwatch(int key);

private:
    void Notify();

    // A copy of the cells does not take the views along (they watch the original).
    struct Watchers
    {
        Watchers() = default;
        Watchers(const Watchers&) {}
        Watchers& operator=(const Watchers&) { return *this; }
        std::map<int, std::function<void()>> views;
        int next = 1;
    };

    Watchers m_watchers;
    std::array<std::array<QString, Columns>, Rows> m_cells;
    std::array<QString, Columns> m_headings;
};
