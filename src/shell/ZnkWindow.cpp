/*
 * Main windows whose sizes and limits count only the content area (an AnchorPane) and add the menu
 * bar's height when handing them to Qt. Every live window sits in a static list that
 * QuitApplication walks: first each open window may cancel, then each gets Event_Close. m_closed
 * makes Event_Close run at most once per window, whether through closeEvent or the quit path.
 * Resized reaches Event_Resized only after Open.
 */
#include "shell/ZnkWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPalette>

#include "shell/AnchorPane.h"
#include "shell/MenuItem.h"

namespace {
QList<ZnkWindow*>& Windows()
{
    // Function-local static, built on first use, so the list exists before any window registers.
    static QList<ZnkWindow*> list;
    return list;
}
}

ZnkWindow::ZnkWindow(const QSize& contentSize, QWidget* parent)
    : QMainWindow(parent), m_content(new AnchorPane(contentSize, this))
{
    // Each window keeps its bar inside the window, also where the desktop offers a global one.
    menuBar()->setNativeMenuBar(false);
    setCentralWidget(m_content);
    m_content->Resized = [this] {
        // Resizes before Open, such as the SetSize call in this constructor, never reach
        // Event_Resized.
        if (m_open)
            Event_Resized();
    };
    SetSize(contentSize.width(), contentSize.height());
    Windows().append(this);
}

ZnkWindow::~ZnkWindow()
{
    Windows().removeAll(this);
}

void ZnkWindow::SetMenuBar(MenuItem* bar)
{
    m_bar = bar;
    menuBar()->clear();
    if (!bar)
        return;
    bar->AttachTo(menuBar());
    bar->EnableMenuItems = [this] { Event_EnableMenuItems(); };
    // The limits are reapplied because the new bar's height now adds to them.
    ApplyLimits();
}

int ZnkWindow::MenuBarHeight() const
{
    QMenuBar* bar = qobject_cast<QMenuBar*>(menuWidget());
    // A bar hidden while the window is visible takes no height.
    if (!bar || (bar->isHidden() && isVisible()))
        return 0;
    // Height for the current width counts a bar that wraps onto more rows; the width is kept at
    // least 1, and sizeHint is the fallback when no positive height comes back.
    const int h = bar->heightForWidth(std::max(width(), 1));
    return h > 0 ? h : bar->sizeHint().height();
}

int ZnkWindow::Width() const
{
    return width();
}

int ZnkWindow::Height() const
{
    return height() - MenuBarHeight();
}

void ZnkWindow::SetSize(int w, int h)
{
    resize(w, h + MenuBarHeight());
}

void ZnkWindow::SetLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    m_minW = minWidth;
    m_minH = minHeight;
    m_maxW = maxWidth;
    m_maxH = maxHeight;
    ApplyLimits();
}

void ZnkWindow::ApplyLimits()
{
    const int bar = MenuBarHeight();
    setMinimumSize(m_minW, m_minH + bar);
    // A limit at or near QWIDGETSIZE_MAX stays at QWIDGETSIZE_MAX rather than overflowing it, as
    // the default m_maxH does with any bar height.
    setMaximumSize(m_maxW, m_maxH >= QWIDGETSIZE_MAX - bar ? QWIDGETSIZE_MAX : m_maxH + bar);
}

void ZnkWindow::SetBackColor(const QColor& color)
{
    m_backColor = color;
    QPalette pal = m_content->palette();
    pal.setColor(QPalette::Window, color);
    m_content->setPalette(pal);
    m_content->setAutoFillBackground(true);
}

void ZnkWindow::AddControl(QObject* control, const QString& name, int index)
{
    m_controls.Add(control, name, index);
}

bool ZnkWindow::Event_CancelClose(bool)
{
    return false;
}

void ZnkWindow::Open()
{
    if (m_open)
        return;
    m_open = true;
    Event_Open();
}

void ZnkWindow::closeEvent(QCloseEvent* event)
{
    // During a quit, or once closed, the window closes without asking Event_CancelClose again.
    if (s_quitting || m_closed) {
        event->accept();
        return;
    }
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
    Event_Close();
}

bool ZnkWindow::QuitApplication()
{
    if (s_quitting)
        return true;
    // The loops run over a copy, so removals from the list while they run do not disturb them.
    const QList<ZnkWindow*> windows = Windows();
    for (ZnkWindow* w : windows)
        if (!w->m_closed && w->Event_CancelClose(true))
            return false;
    // Set before the closes so that closeEvent accepts at once for every window.
    s_quitting = true;
    for (ZnkWindow* w : windows) {
        if (w->m_closed)
            continue;
        w->m_closed = true;
        w->Event_Close();
    }
    QCoreApplication::quit();
    return true;
}
