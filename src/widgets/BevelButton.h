#pragma once

#include <QPushButton>

// A plain push button whose LockLeft is a flag of the table, not an edge lock.
class BevelButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    bool LockLeft = false;
};
