/*
 * Keeps a window's controls in creation order and finds them by object name plus an array index,
 * which is stored as a dynamic property on each control.
 */
#include "shell/ControlList.h"

#include <QVariant>

namespace {
const char* const kIndex = "_znkIndex";
}

void ControlList::Add(QObject* control, const QString& name, int index)
{
    if (!control)
        return;
    // The control's objectName is overwritten and the index lives on the control itself, so
    // IndexOf works on any registered control.
    control->setObjectName(name);
    control->setProperty(kIndex, index);
    m_controls.append(control);
}

QObject* ControlList::Find(const QString& name, int index) const
{
    // A linear search in which, for a duplicate name and index, the first registered control wins.
    for (QObject* c : m_controls)
        if (c->objectName() == name && IndexOf(c) == index)
            return c;
    return nullptr;
}

QList<QObject*> ControlList::All(const QString& name) const
{
    QList<QObject*> out;
    for (QObject* c : m_controls)
        if (c->objectName() == name)
            out.append(c);
    return out;
}

QString ControlList::NameOf(const QObject* control)
{
    return control ? control->objectName() : QString();
}

int ControlList::IndexOf(const QObject* control)
{
    if (!control)
        return -1;
    const QVariant v = control->property(kIndex);
    // A null control or one never registered reads as -1, the same as a single control.
    return v.isValid() ? v.toInt() : -1;
}
