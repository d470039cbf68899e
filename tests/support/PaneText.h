#pragma once

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include "widgets/ScrollField.h"

namespace testsupport {

// The lines a chat pane keeps, drawn yet or not, as its text reads once drawn.
inline QString PaneText(const ScrollField& pane)
{
    QStringList lines;
    for (int k = 0; k < pane.LineCount(); ++k)
        lines << pane.LineText(k);
    return lines.join(u'\n');
}

// The pane has drawn what it keeps: its document holds those lines, no more.
inline bool Drawn(const ScrollField& pane)
{
    const QTextDocument* doc = pane.document();
    if (doc->blockCount() != pane.LineCount())
        return false;
    for (int k = 0; k < pane.LineCount(); ++k) {
        if (doc->findBlockByNumber(k).text() != pane.LineText(k))
            return false;
    }
    return true;
}

} // namespace testsupport
