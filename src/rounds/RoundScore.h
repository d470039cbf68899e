#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class BookRecord;

// The arithmetic and the texts of a round's score, free of the table: what a book row is
// worth, a seat's or a partnership's round score line, and who leads the score table.
class RoundScore
{
public:
    // A complete book's value by its Booked state under the Books and WildBook choices.
    static int32_t BookValue(int32_t booked, int booksChoice, int wildChoice);
    // Every book holding a card: its value plus the points of its cards.
    static int32_t Board(const QVector<const BookRecord*>& row, int booksChoice, int wildChoice);

    // A player's round: out earns the bonus, anyone else loses what it still holds.
    static int32_t PlayerScore(int32_t board, bool out, int32_t held);
    static QString PlayerLine(int32_t round, int32_t board, bool out, int32_t held);
    // A partnership's round: the bonus and the deduction both show.
    static int32_t TeamScore(int32_t board, bool out, int32_t held);
    static QString TeamLine(const QString& team, int32_t round, int32_t board, bool out, int32_t held);
    static QString BothHands(const QString& team, int32_t cards);

    // The keys with the best total, in the table's order; none for an empty table.
    struct Leaders
    {
        QStringList keys;
        int32_t best = 0;
    };
    static Leaders Best(const QMap<QString, int32_t>& scores);
    // "*A wins the game with n points!" or "*A & B tie the game with n points!".
    static QString Announcement(const QStringList& names, int32_t best);

    // The card values of a stored foot, whatever its form: what is a card, in order.
    static QVector<int32_t> FootCards(const QString& stored);

    static constexpr int32_t Bonus = 100;
};
