#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A window's controls in creation order, found by name and, for a control array, by name
// and index. Visual or not (timers, sockets, menus), every control is a QObject.
class ControlList
{
public:
    // Registers a control; index -1 for a control that is not an array member.
    void Add(QObject* control, const QString& name, int index = -1);
    QObject* Find(const QString& name, int index = -1) const;
    template <class T> T* FindAs(const QString& name, int index = -1) const
    {
        return qobject_cast<T*>(Find(name, index));
    }
    // Every member of an array (or the single control) of that name, in creation order.
    QList<QObject*> All(const QString& name) const;
    const QList<QObject*>& Controls() const { return m_controls; }
    int Count() const { return int(m_controls.size()); }

    static QString NameOf(const QObject* control);
    // The member's index in its array, -1 for a single control.
    static int IndexOf(const QObject* control);

private:
    QList<QObject*> m_controls;
};
