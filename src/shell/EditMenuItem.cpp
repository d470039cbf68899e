/*
 * Carries out an Edit menu command on whichever widget has keyboard focus. Trigger runs the base
 * item's action, then Apply dispatches on the widget's class. Line edits are handled directly, and
 * the two multi-line editors share one template.
 */
#include "shell/EditMenuItem.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

EditMenuItem::EditMenuItem(Command command, const QString& name, const QString& text,
                           const QString& shortcut, bool autoEnable)
    : MenuItem(name, text, -1, shortcut, autoEnable), m_command(command)
{
}

bool EditMenuItem::Trigger()
{
    MenuItem::Trigger();
    // The focus widget is taken at trigger time. With no focus or a non-text widget Apply does
    // nothing, yet Trigger still reports true.
    Apply(m_command, QApplication::focusWidget());
    return true;
}

namespace {
template <class Edit> bool ApplyToEdit(EditMenuItem::Command command, Edit* e)
{
    switch (command) {
    case EditMenuItem::Cut:
        e->cut();
        break;
    case EditMenuItem::Copy:
        e->copy();
        break;
    case EditMenuItem::Paste:
        e->paste();
        break;
    case EditMenuItem::Clear:
        // Clear removes only the selection and leaves a read-only editor unchanged.
        if (!e->isReadOnly())
            e->textCursor().removeSelectedText();
        break;
    }
    return true;
}
} // namespace

bool EditMenuItem::Apply(Command command, QWidget* target)
{
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        switch (command) {
        case Cut:
            line->cut();
            break;
        case Copy:
            line->copy();
            break;
        case Paste:
            line->paste();
            break;
        case Clear:
            // Without a selection, del() would remove the character after the cursor, so Clear
            // requires one.
            if (!line->isReadOnly() && line->hasSelectedText())
                line->del();
            break;
        }
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(target))
        return ApplyToEdit(command, text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        return ApplyToEdit(command, plain);
    return false;
}
