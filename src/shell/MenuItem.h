#pragma once

#include <QHash>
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
//
// Text "-" makes a separator. Titles (the bar's children) are always enabled: the rule
// menus must open whatever their AutoEnable says. Every other item starts each menu
// preparation from its AutoEnable and the bar's EnableMenuItems hook may enable it.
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
    bool IsSeparator() const { return m_text == QLatin1String("-"); }
    bool IsTitle() const { return m_parent && !m_parent->m_parent; }

    QVariant Tag;
    int TagNumber() const;   // an unset or non-numeric Tag counts as 0

    bool Checked() const { return m_checked; }
    void SetChecked(bool on);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    void Enable() { SetEnabled(true); }

    // Children in the order they were appended.
    void Append(MenuItem* child);
    int Count() const { return int(m_children.size()); }
    MenuItem* Item(int i) const;
    MenuItem* Parent() const { return m_parent; }
    MenuItem* Root();
    // Search of the whole tree below (and including) this item.
    MenuItem* Child(const QString& name) const;
    MenuItem* Find(const QString& name, int index = -1) const;
    QList<MenuItem*> FindAll(const QString& name) const;

    // Runs when the user picks this item, before the bar's handler for its name.
    std::function<void(MenuItem*)> Action;
    // Handlers bound on a bar by item name; the one window that owns the bar binds them.
    // The handler receives the chosen item (its Index tells the member of an item array).
    using Handler = std::function<bool(MenuItem*)>;
    void AddHandler(const QString& name, Handler handler);
    bool HasHandler(const QString& name) const { return m_handlers.contains(name); }
    // A choice of this item: runs Action, then the bar's handler for the Name. The result is
    // the handler's (false when there is none).
    virtual bool Trigger();

    // The owning window's menu-enabling event; runs on every menu preparation.
    std::function<void()> EnableMenuItems;
    // Prepares the whole bar for the user: AutoEnable first, then the window's rules.
    void PrepareMenus();
    // Runs the enabling rules: each item starts from its AutoEnable.
    void ResetEnabled();

    // The Qt objects behind the item, made on demand.
    QAction* action();
    QMenu* menu();
    // Fills a Qt menu bar with this item's children as titles; opening any of them
    // prepares the menus first.
    void AttachTo(QMenuBar* bar);

private:
    void SyncAction();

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
    QHash<QString, Handler> m_handlers;
};
