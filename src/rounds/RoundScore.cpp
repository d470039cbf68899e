/*
 * Computes a round's scores and their texts from plain numbers. Board sums a book row through
 * BookValue plus the points of each book's cards. PlayerScore and TeamScore turn a board total,
 * the going-out flag and the held points into a round score, and the Line methods print that same
 * arithmetic using the bracketed Board and Held parts. Best picks the leading keys of a score map,
 * Announcement words them, and FootCards reads card values back from a stored foot string.
 */
#include "rounds/RoundScore.h"

#include "protocol/GameLine.h"
#include "shell/znkGlobals.h"
#include "widgets/BookRecord.h"

namespace {

QString N(int32_t n)
{
    return QString::number(n);
}

QString Board(int32_t board)
{
    return QStringLiteral("Books&&Board[") + N(board) + u']';
}

QString Held(int32_t held)
{
    return QStringLiteral("-Hand&&Foot[") + N(held) + u']';
}

} // namespace

int32_t RoundScore::BookValue(int32_t booked, int booksChoice, int wildChoice)
{
    switch (booked) {
    // Books choice 0 values a black book at 300 and a red one at 500, and any other choice raises
    // them to 500 and 1000.
    case BookRecord::Black: return booksChoice == 0 ? 300 : 500;
    case BookRecord::Red: return booksChoice == 0 ? 500 : 1000;
    // A wild book earns book value only under wild choices 1 or 2, and otherwise adds 0, though
    // its cards still score in Board.
    case BookRecord::WildBook: return wildChoice == 1 ? 1500 : wildChoice == 2 ? 2000 : 0;
    default: return 0;
    }
}

int32_t RoundScore::Board(const QVector<const BookRecord*>& row, int booksChoice, int wildChoice)
{
    int32_t total = 0;
    for (const BookRecord* book : row) {
        // Null entries and empty books are skipped, so an unbuilt slot adds neither book value nor
        // card points.
        if (!book || book->Cards.isEmpty())
            continue;
        total += BookValue(book->Booked, booksChoice, wildChoice);
        for (const int32_t card : book->Cards)
            total += znkGlobals::CardPoints(card);
    }
    return total;
}

int32_t RoundScore::PlayerScore(int32_t board, bool out, int32_t held)
{
    // For example, board 800 and out gives 900, while board 800 not out and holding 150 gives 650.
    return out ? board + Bonus : board - held;
}

QString RoundScore::PlayerLine(int32_t round, int32_t board, bool out, int32_t held)
{
    QString line = QStringLiteral("Round ") + N(round) + QStringLiteral(" Points: ") + ::Board(board);
    line += out ? QStringLiteral("+Bonus[100]") : Held(held);
    return line + u'=' + N(PlayerScore(board, out, held));
}

int32_t RoundScore::TeamScore(int32_t board, bool out, int32_t held)
{
    // Unlike PlayerScore, the held deduction also applies to the side that went out: board 800,
    // out, held 40 gives 860.
    return board + (out ? Bonus : 0) - held;
}

QString RoundScore::TeamLine(const QString& team, int32_t round, int32_t board, bool out, int32_t held)
{
    QString line = team + QStringLiteral(" Round ") + N(round) + QStringLiteral(" Points: ") + ::Board(board);
    if (out)
        line += QStringLiteral("+Bonus[100]");
    return line + Held(held) + u'=' + N(TeamScore(board, out, held));
}

QString RoundScore::BothHands(const QString& team, int32_t cards)
{
    return team + QStringLiteral(" [ ") + N(cards) + QStringLiteral(" cards in both Hands]");
}

RoundScore::Leaders RoundScore::Best(const QMap<QString, int32_t>& scores)
{
    Leaders leaders;
    for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
        // The first entry always starts the list, so a table of all negative totals still has a
        // leader. A strictly higher total replaces the list and an equal one joins it, following
        // QMap's sorted key order.
        if (leaders.keys.isEmpty() || it.value() > leaders.best) {
            leaders.keys = QStringList{it.key()};
            leaders.best = it.value();
        } else if (it.value() == leaders.best) {
            leaders.keys.append(it.key());
        }
    }
    return leaders;
}

QString RoundScore::Announcement(const QStringList& names, int32_t best)
{
    // Two or more names become a tie joined by " & ". A single name passes through unchanged, and
    // an empty list gives a Wins line with an empty name.
    return names.size() > 1 ? GameLine::Tie(names.join(QStringLiteral(" & ")), best)
                            : GameLine::Wins(names.join(QString()), best);
}

QVector<int32_t> RoundScore::FootCards(const QString& stored)
{
    QVector<int32_t> cards;
    // Fields are split on '|' with empty ones dropped. Only each field's leading number is read,
    // and values IsCard rejects are left out while the remaining cards keep their order.
    for (const QString& field : stored.split(u'|', Qt::SkipEmptyParts)) {
        const int32_t v = znkGlobals::LeadingNumber(field);
        if (znkGlobals::IsCard(v))
            cards.append(v);
    }
    return cards;
}
