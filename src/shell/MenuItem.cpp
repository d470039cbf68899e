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
    delete m_menu;
    delete m_action;
}

int MenuItem::TagNumber() const
{
    bool ok = false;
    const int v = Tag.toInt(&ok);
    return ok ? v : 0;
}

void MenuItem::SetText(const QString& text)
{
    m_text = text;
    if (m_action)
        m_action->setText(text);
    if (m_menu)
        m_menu->setTitle(text);
}

void MenuItem::SetChecked(bool on)
{
    m_checked = on;
    if (m_action) {
        m_action->setCheckable(on || m_action->isCheckable());
        m_action->setChecked(on);
    }
}

void MenuItem::SetEnabled(bool on)
{
    m_enabled = on;
    if (m_action)
        m_action->setEnabled(on);
    if (m_menu)
        m_menu->setEnabled(on);
}

void MenuItem::Append(MenuItem* child)
{
    child->m_parent = this;
    m_children.append(child);
    if (m_menu)
        m_menu->addAction(child->action());
}

MenuItem* MenuItem::Item(int i) const
{
    return (i >= 0 && i < m_children.size()) ? m_children[i] : nullptr;
}

MenuItem* MenuItem::Child(const QString& name) const
{
    return Find(name);
}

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
        out.append(c->FindAll(name));
    }
    return out;
}

void MenuItem::Trigger()
{
    if (Action)
        Action(this);
}

QAction* MenuItem::action()
{
    if (m_action)
        return m_action;
    if (!m_children.isEmpty() || m_parent == nullptr || m_parent->m_parent == nullptr) {
        // A title or a submenu parent: its action opens the menu.
        m_action = menu()->menuAction();
        return m_action;
    }
    m_action = new QAction(m_text);
    if (!m_shortcut.isEmpty()) {
        QString seq = m_shortcut;
        seq.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
        m_action->setShortcut(QKeySequence(seq));
    }
    // Check marks move only by code, so a refused choice never moves one.
    m_action->setCheckable(m_checked);
    m_action->setChecked(m_checked);
    m_action->setEnabled(m_enabled);
    QObject::connect(m_action, &QAction::triggered, this, [this] {
        if (m_action->isCheckable())
            m_action->setChecked(m_checked);
        Trigger();
    });
    return m_action;
}

QMenu* MenuItem::menu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(m_text);
    m_menu->setEnabled(m_enabled);
    for (MenuItem* c : m_children)
        m_menu->addAction(c->action());
    QObject::connect(m_menu, &QMenu::aboutToShow, this, [this] {
        for (MenuItem* c : m_children)
            if (c->m_action && c->m_action->isCheckable() != c->m_checked)
                c->SetChecked(c->m_checked);
    });
    return m_menu;
}

void MenuItem::AttachTo(QMenuBar* bar)
{
    for (MenuItem* title : m_children)
        bar->addMenu(title->menu());
}

void MenuItem::ResetEnabled()
{
    for (MenuItem* c : m_children) {
        c->SetEnabled(c->m_autoEnable);
        c->ResetEnabled();
    }
}
