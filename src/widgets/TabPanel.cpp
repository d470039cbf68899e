/*
 * Keeps a list of controls per tab while the tab pages themselves stay empty widgets. AddToPage
 * shows a control only while its page is current. Each page change runs ShowPage, which shows that
 * page's controls and hides every other page's, before Change is called.
 */
#include "widgets/TabPanel.h"

#include <QMouseEvent>
#include <QTabBar>

TabPanel::TabPanel(QWidget* parent) : QTabWidget(parent)
{
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int page) {
        ShowPage(page);
        if (Change)
            Change();
    });
}

void TabPanel::AddPage(const QString& caption)
{
    // The pages stay empty: their controls are the window's.
    addTab(new QWidget(this), caption);
    m_pages.append(QList<QWidget*>());
}

void TabPanel::AddToPage(int page, QWidget* control)
{
    if (page < 0 || page >= m_pages.size() || !control)
        return;
    m_pages[page].append(control);
    control->setVisible(page == currentIndex());
}

QList<QWidget*> TabPanel::PageControls(int page) const
{
    return m_pages.value(page);
}

void TabPanel::ShowPage(int page)
{
    for (int p = 0; p < m_pages.size(); ++p)
        for (QWidget* w : m_pages[p])
            w->setVisible(p == page);
}

bool TabPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonPress && MouseDown) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The press is mapped from tab bar to panel coordinates for MouseDown; true swallows it
        // before the tab bar can change page.
        const QPoint at = tabBar()->mapTo(this, me->position().toPoint());
        if (MouseDown(at.x(), at.y()))
            return true;
    }
    return QTabWidget::eventFilter(watched, event);
}
