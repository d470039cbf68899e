/*
 * Builds the Qt side of a tree of menu items lazily. menu() and action() make a QMenu for titles
 * and submenu parents and a QAction for leaves only when first asked, and Append adds a child's
 * action if its parent's menu already exists. A choice flows from the action's triggered signal
 * through PrepareMenus, which resets enabling from AutoEnable and then calls the root's
 * EnableMenuItems hook, to Trigger, which runs the item's Action and then the handler the root
 * holds for its name. Handlers and the hook live on the root, and every item reaches them through
 * Root.
 */
#include "shell/MenuItem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

MenuItem::MenuItem(const QString& name, const QString& text, int index, const QString& shortcut,
                   bool autoEnable)
    : m_name(name), m_text(text), m_index(index), m_shortcut(shortcut), m_autoEnable(autoEnable),
      m_enabled(autoEnable)
{
}

MenuItem::~MenuItem()
{
    qDeleteAll(m_children);
    // A title's or submenu's action belongs to its QMenu.
    if (m_menu && m_action == m_menu->menuAction())
        m_action = nullptr;
    delete m_menu;
    // Because m_action was cleared above when it was the menu's own action, it is not deleted a
    // second time after the menu.
    delete m_action;
}

int MenuItem::TagNumber() const
{
    bool ok = false;
    const int v = Tag.toInt(&ok);
    // For example, a Tag of "3" gives 3, and a Tag of "x" or an unset Tag gives 0.
    return ok ? v : 0;
}

void MenuItem::SetText(const QString& text)
{
    m_text = text;
    // A title's or submenu's text lives in its QMenu title and a leaf's in its action; an item
    // with neither yet keeps the text for when one is made.
    if (m_menu)
        m_menu->setTitle(text);
    else if (m_action)
        m_action->setText(text);
}

void MenuItem::SetChecked(bool on)
{
    m_checked = on;
    SyncAction();
}

void MenuItem::SetEnabled(bool on)
{
    m_enabled = on;
    SyncAction();
}

void MenuItem::SyncAction()
{
    if (!m_action)
        return;
    // Only a checked item is checkable, so an unchecked one shows no empty box.
    m_action->setCheckable(m_checked);
    m_action->setChecked(m_checked);
    // Titles stay enabled whatever m_enabled says, so their menus can always open.
    m_action->setEnabled(m_enabled || IsTitle());
}

void MenuItem::Append(MenuItem* child)
{
    child->m_parent = this;
    m_children.append(child);
    // Before the menu exists, the child is picked up when menu() is first built.
    if (m_menu)
        m_menu->addAction(child->action());
}

MenuItem* MenuItem::Item(int i) const
{
    // Any index out of range, negative included, gives nullptr.
    return (i >= 0 && i < m_children.size()) ? m_children[i] : nullptr;
}

MenuItem* MenuItem::Root()
{
    MenuItem* r = this;
    while (r->m_parent)
        r = r->m_parent;
    return r;
}

MenuItem* MenuItem::Child(const QString& name) const
{
    return Find(name);
}

// The search is depth first in append order: a child is tested before its descendants and before
// its later siblings, and the first match wins. An index of -1 matches any Index.
MenuItem* MenuItem::Find(const QString& name, int index) const
{
    for (MenuItem* c : m_children) {
        if (c->m_name == name && (index < 0 || c->m_index == index))
            return c;
        if (MenuItem* hit = c->Find(name, index))
            return hit;
    }
    return nullptr;
}

QList<MenuItem*> MenuItem::FindAll(const QString& name) const
{
    QList<MenuItem*> out;
    for (MenuItem* c : m_children) {
        if (c->m_name == name)
            out.append(c);
        // Results come in the same depth-first order as Find.
        out.append(c->FindAll(name));
    }
    return out;
}

void MenuItem::AddHandler(const QString& name, Handler handler)
{
    m_handlers.insert(name, std::move(handler));
}

bool MenuItem::Trigger()
{
    if (Action)
        Action(this);
    MenuItem* root = Root();
    const auto it = root->m_handlers.constFind(m_name);
    // An item whose name has no handler, or an empty one, yields false after Action has still run.
    if (it == root->m_handlers.constEnd() || !*it)
        return false;
    return (*it)(this);
}

void MenuItem::PrepareMenus()
{
    MenuItem* root = Root();
    // The reset comes first, so the hook only has to enable items and starts each time from
    // AutoEnable rather than from the last preparation.
    root->ResetEnabled();
    if (root->EnableMenuItems)
        root->EnableMenuItems();
}

void MenuItem::ResetEnabled()
{
    for (MenuItem* c : m_children) {
        c->SetEnabled(c->IsTitle() || c->m_autoEnable);
        c->ResetEnabled();
    }
}

QAction* MenuItem::action()
{
    if (m_action)
        return m_action;
    // A title with no children is still built as a menu, so it keeps its dropdown.
    if (!m_children.isEmpty() || IsTitle()) {
        // A title or a submenu parent: its action opens the menu.
        m_action = menu()->menuAction();
        m_action->setEnabled(m_enabled || IsTitle());
        return m_action;
    }
    if (IsSeparator()) {
        // A separator's "-" is not shown; some styles would print it beside the line.
        m_action = new QAction();
        m_action->setSeparator(true);
        return m_action;
    }
    m_action = new QAction(m_text);
    if (!m_shortcut.isEmpty()) {
        QString seq = m_shortcut;
        // For example, "Cmd+Q" becomes "Ctrl+Q", which Qt shows as Command on macOS.
        seq.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
        m_action->setShortcut(QKeySequence(seq));
    }
    SyncAction();
    QObject::connect(m_action, &QAction::triggered, this, [this] {
        // Qt flips a checkable action on a click; check marks move only by code.
        SyncAction();
        // A shortcut acts without a menu being shown, so the enabling rules run here too.
        PrepareMenus();
        // An item the rules have just disabled is not triggered.
        if (m_enabled)
            Trigger();
    });
    return m_action;
}

QMenu* MenuItem::menu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(m_text);
    for (MenuItem* c : m_children)
        m_menu->addAction(c->action());
    // Only titles prepare on opening; a submenu is reached through a title that has already
    // prepared.
    if (IsTitle())
        QObject::connect(m_menu, &QMenu::aboutToShow, this, [this] { PrepareMenus(); });
    return m_menu;
}

void MenuItem::AttachTo(QMenuBar* bar)
{
    // Each title's menu is built, with its descendants' actions, as it is added.
    for (MenuItem* title : m_children)
        bar->addMenu(title->menu());
}
