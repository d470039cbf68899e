#pragma once

#include "shell/MenuItem.h"

// Cut, Copy, Paste and Clear: the standard commands of the text field that has the focus.
// The fields take the keys themselves, so these act on a choice from the menu.
class EditMenuItem : public MenuItem
{
    Q_OBJECT
public:
    enum Command { Cut, Copy, Paste, Clear };

    EditMenuItem(Command command, const QString& name, const QString& text, const QString& shortcut = {},
                 bool autoEnable = true);
    Command Kind() const { return m_command; }
    bool Trigger() override;

    // Applies a command to a widget; false when it is no text field.
    static bool Apply(Command command, QWidget* target);

private:
    Command m_command;
};
