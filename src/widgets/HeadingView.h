#pragma once

#include <QColor>
#include <QHeaderView>
#include <QPalette>
#include <functional>

// A row of column headings, one of them shown marked in its own colour. The marked heading is
// painted with a palette the view keeps: the style caches its pictures of a heading under the
// palette's key, and a palette made anew for every paint would leave a new picture behind each
// time.
class HeadingView : public QHeaderView
{
public:
    HeadingView(QColor marked, QWidget* parent);

    // The logical index of the marked heading; none when unset or out of range.
    std::function<int()> Marked;

    // The palette the marked heading is painted with.
    const QPalette& MarkedPalette() const { return m_markedPalette; }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    void MakeMarkedPalette();

    QColor m_marked;
    QPalette m_markedPalette;
};
