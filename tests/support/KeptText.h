#pragma once

#include <QString>
#include <QStringList>

#include "widgets/ScrollField.h"

namespace testsupport {

// A chat pane's lines as its text reads, drawn yet or not: a pane may draw later than it takes
// a line, and a test of what it holds must not wait for its drawing.
inline QString KeptText(const ScrollField& pane)
{
    QStringList lines;
    for (int k = 0; k < pane.LineCount(); ++k)
        lines << pane.LineText(k);
    return lines.join(u'\n');
}

} // namespace testsupport
