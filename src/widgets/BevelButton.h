#pragma once

#include "widgets/ShownFlag.h"

#include <QPushButton>

// A plain push button. LockLeft shows a fact of the table the window binds it to; it is not
// an edge lock.
class BevelButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    ShownFlag LockLeft;
};
