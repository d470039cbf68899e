#pragma once

#include <QList>
#include <QTabWidget>
#include <functional>

// A tab panel whose pages' controls live in the window's content area at window
// coordinates, like every other control; the panel shows the controls of the page in view
// and hides the others. Value is the page shown.
class TabPanel : public QTabWidget
{
    Q_OBJECT
public:
    explicit TabPanel(QWidget* parent = nullptr);

    int Value() const { return currentIndex(); }
    void SetValue(int page) { setCurrentIndex(page); }
    void AddPage(const QString& caption);
    // Puts a control on a page; it is shown only while that page is.
    void AddToPage(int page, QWidget* control);
    QList<QWidget*> PageControls(int page) const;

    // A press on the tabs, in the panel's coordinates; true consumes it (no page change).
    std::function<bool(int x, int y)> MouseDown;
    // The page shown changed.
    std::function<void()> Change;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPage(int page);

    QList<QList<QWidget*>> m_pages;
};
