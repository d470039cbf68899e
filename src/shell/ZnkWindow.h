#pragma once

#include <QColor>
#include <QMainWindow>

#include "shell/ControlList.h"

class AnchorPane;
class MenuItem;

// One of the program's windows: a menu bar of our own above a content area of exactly the
// designed size, in which controls sit at absolute content coordinates and follow the
// window's edges by their locks. Sizes and limits are of the content area. Controls are
// registered by name (and index) for the rest of the program to find.
class ZnkWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZnkWindow(const QSize& contentSize, QWidget* parent = nullptr);
    ~ZnkWindow() override;

    AnchorPane* Content() const { return m_content; }

    // The window's menu bar; its choices run the handlers bound on it, and opening it runs
    // Event_EnableMenuItems.
    void SetMenuBar(MenuItem* bar);
    MenuItem* MenuBar() const { return m_bar; }
    int MenuBarHeight() const;

    int Width() const;
    int Height() const;
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    void SetLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
    void SetMinWidth(int v) { SetLimits(v, m_minH, m_maxW, m_maxH); }
    void SetMinHeight(int v) { SetLimits(m_minW, v, m_maxW, m_maxH); }
    void SetMaxWidth(int v) { SetLimits(m_minW, m_minH, v, m_maxH); }
    void SetMaxHeight(int v) { SetLimits(m_minW, m_minH, m_maxW, v); }
    int MinWidth() const { return m_minW; }
    int MinHeight() const { return m_minH; }
    int MaxWidth() const { return m_maxW; }
    int MaxHeight() const { return m_maxH; }
    // Places the window's frame on the screen.
    void SetPosition(int left, int top) { move(left, top); }

    void SetBackColor(const QColor& color);
    QColor BackColor() const { return m_backColor; }

    // Controls by name and index.
    void AddControl(QObject* control, const QString& name, int index = -1);
    QObject* Control(const QString& name, int index = -1) const { return m_controls.Find(name, index); }
    template <class T> T* ControlAs(const QString& name, int index = -1) const
    {
        return m_controls.FindAs<T>(name, index);
    }
    const ControlList& Controls() const { return m_controls; }

    // The window's events.
    virtual void Event_Open() {}
    // true keeps the window open; appQuitting tells a quit from a close box.
    virtual bool Event_CancelClose(bool appQuitting);
    virtual void Event_Close() {}
    virtual void Event_Resized() {}
    virtual void Event_EnableMenuItems() {}

    // Marks the window open and raises Event_Open; Resized is raised only after this.
    void Open();
    bool IsOpen() const { return m_open; }

    // The application's one quit sequence: every window may cancel; then each closes and the
    // event loop ends. false when a window cancelled.
    static bool QuitApplication();
    static bool Quitting() { return s_quitting; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyLimits();

    AnchorPane* m_content;
    MenuItem* m_bar = nullptr;
    ControlList m_controls;
    QColor m_backColor;
    int m_minW = 0, m_minH = 0, m_maxW = QWIDGETSIZE_MAX, m_maxH = QWIDGETSIZE_MAX;
    bool m_open = false;
    bool m_closed = false;

    static inline bool s_quitting = false;
};
