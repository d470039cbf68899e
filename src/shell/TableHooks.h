#pragma once

#include <QString>

// What the shell's stock helpers need of the table window; the Game window implements it.
class TableHooks
{
public:
    virtual ~TableHooks() = default;
    // A line in the host's own chat pane.
    virtual void ChatAdd(const QString& line) = 0;
    // The discard pile shows the empty-pile picture.
    virtual void ShowNoDiscard() = 0;
};
