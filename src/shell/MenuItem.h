#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

// A menu item as the game's windows think of it: found by Name (and Index for item
// arrays), carrying a Tag, checked only by code. Backed by a QAction, and a QMenu when
// it has children. A bar is a MenuItem without an action whose children are the titles.
class MenuItem : public QObject
{
    Q_OBJECT
public:
    explicit MenuItem(const QString& name, const QString& text = {}, int index = -1,
                      const QString& shortcut = {}, bool autoEnable = true);
    ~MenuItem() override;

    QString Name() const { return m_name; }
    int Index() const { return m_index; }
    QString Text() const { return m_text; }
    void SetText(const QString& text);
    QString KeyboardShortcut() const { return m_shortcut; }
    bool AutoEnable() const { return m_autoEnable; }

    QVariant Tag;
    int TagNumber() const;   // an unset or non-numeric Tag counts as 0

    bool Checked() const { return m_checked; }
    void SetChecked(bool on);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);

    // Children in the order they were appended.
    void Append(MenuItem* child);
    int Count() const { return int(m_children.size()); }
    MenuItem* Item(int i) const;
    MenuItem* Parent() const { return m_parent; }
    // Search of the whole tree below (and including) this item.
    MenuItem* Child(const QString& name) const;
    MenuItem* Find(const QString& name, int index = -1) const;
    QList<MenuItem*> FindAll(const QString& name) const;

    // Runs when the user picks this item.
    std::function<void(MenuItem*)> Action;
    void Trigger();

    // The Qt objects behind the item, made on demand.
    QAction* action();
    QMenu* menu();
    // Fills a Qt menu bar with this item's children as titles.
    void AttachTo(QMenuBar* bar);
    // Runs the enabling rules: each item starts from its AutoEnable.
    void ResetEnabled();

private:
    QString m_name;
    QString m_text;
    int m_index;
    QString m_shortcut;
    bool m_autoEnable;
    bool m_checked = false;
    bool m_enabled = true;
    MenuItem* m_parent = nullptr;
    QList<MenuItem*> m_children;
    QAction* m_action = nullptr;
    QMenu* m_menu = nullptr;
};
