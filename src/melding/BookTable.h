#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

#include "melding/MeldCheck.h"
#include "protocol/GameLine.h"

class BookCanvas;
class MeldTable;

// The book table of every seat: the book requirements and partnership rows, melds applied
// and taken back, commit marks, and the checks the moves ask of it.
class BookTable
{
public:
    // A meld line applied: the cards that may be relayed; refused: no further step of the move runs.
    struct Meld
    {
        QVector<int32_t> applied;
        bool refused = false;
    };

    explicit BookTable(MeldTable& table);

    void SetRBWP(int black, int red, int wild, bool partners);
    void SetLocalRBWP();
    void ShowPartners(bool on);

    bool HasBlack(int32_t n) const;
    bool HasRed(int32_t n) const;
    bool HasRedBlack(const QString& name) const;

    bool CheckBook(int book, int slot, int32_t card) const;
    QVector<MeldCheck::Book> SideBooks(int seat) const;
    Meld AddBook(const QString& data);
    Meld AddBook(const GameLine::BookData& line);
    bool RemoveBook(const QString& data);
    bool RemoveBook(const GameLine::NoBookData& takeBack);
    bool UndoMark(const QString& data);
    bool UndoMark(const std::optional<GameLine::UndoData>& undo);
    void UndoBooks(int seat);
    void ResetBook(BookCanvas* book);
    void NoUndo(int seat);

private:
    MeldTable& m_table;
};
