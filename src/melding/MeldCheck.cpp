#include "melding/MeldCheck.h"

#include "widgets/BookRecord.h"

QString MeldCheck::Refusal(const Move& m, const Book& book)
{
    if ((m.rank >= 1 && m.slot != m.rank - 1) || (book.wildBook && m.rank != 0))
        return QStringLiteral("[ Selected card(s) do not match Book ]");
    const int32_t c = book.Cards();
    if (c == 0 && m.naturals + m.wild < 3)
        return QStringLiteral("[ 3 cards are required to start a Book ]");
    if (book.wildBook)
        return {};
    if (book.naturals + m.naturals <= book.wild + m.wild)
        return QStringLiteral("[ Too many wild cards ]");
    if (book.wild + m.wild > BookRules::MaxWild)
        return QStringLiteral("[ Only 3 wild cards allowed per Book ]");
    if ((c >= BookRecord::Complete && m.wild > 0) || (c < BookRecord::Complete && c + m.wild > BookRecord::Complete))
        return QStringLiteral("[ Wild cards not allowed once Booked ]");
    return {};
}

BookRules::Tally MeldCheck::LookAhead(const QVector<Book>& row, const Move& m, int32_t lastRank)
{
    BookRules::Tally t;
    bool lastUsed = lastRank <= 0;
    for (int slot = 0; slot < row.size(); ++slot) {
        const Book& b = row[slot];
        if (b.booked == BookRecord::Black) {
            ++t.black;
            continue;
        }
        if (b.booked == BookRecord::Red) {
            ++t.red;
            continue;
        }
        if (b.wildBook)
            continue;
        int32_t n = b.naturals;
        int32_t w = b.wild;
        if (slot == m.slot) {
            n += m.naturals;
            w += m.wild;
        }
        if (slot == m.slot && n + w >= BookRecord::Complete) {
            ++(w > 0 ? t.black : t.red);
        } else if (!lastUsed && n + w == BookRecord::Complete - 1) {
            if (lastRank >= 13) {
                if (w + 1 < n && w + 1 < 4) {
                    ++t.black;
                    lastUsed = true;
                }
            } else if (lastRank - 1 == slot) {
                ++(w == 0 ? t.red : t.black);
                lastUsed = true;
            }
        }
    }
    return t;
}
