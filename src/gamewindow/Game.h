#pragma once

#include <QMainWindow>
#include <QStringList>

#include "shell/TableHooks.h"

// The table window. One instance for the whole run, made on first use.
class Game : public QMainWindow, public TableHooks
{
    Q_OBJECT
public:
    static Game* Instance();
    static bool Exists();

    // TableHooks
    void ChatAdd(const QString& line) override;
    void ShowNoDiscard() override;

    QStringList ChatLines;

private:
    Game();
    void EventOpen();
};
