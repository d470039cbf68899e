#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "shell/RuleCells.h"
#include "widgets/HeadingView.h"
#include "widgets/RulesList.h"

namespace {

// Notes the palette each heading was drawn with.
class HeadingWatch : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_HeaderSection)
            if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option))
                drawn.append({h->section, h->palette.cacheKey(), h->palette.color(QPalette::Button)});
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    struct Drawn
    {
        int section;
        qint64 key;
        QColor button;
    };
    mutable QList<Drawn> drawn;
};

} // namespace

// The style caches a picture of each heading under its palette's key: a marked heading drawn
// with a palette made anew each time leaves one more picture behind on every paint.
TEST(HeadingViewTest, RepaintsDrawTheMarkedHeadingWithTheSamePalette)
{
    RuleCells cells;
    RulesList list(cells, nullptr);
    HeadingWatch watch;
    list.horizontalHeader()->setStyle(&watch);
    list.resize(170, 80);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    QList<qint64> keys;
    for (int paint = 0; paint < 3; ++paint) {
        watch.drawn.clear();
        list.horizontalHeader()->viewport()->repaint();
        bool marked = false;
        for (const HeadingWatch::Drawn& d : watch.drawn) {
            if (d.section != list.HeadingIndex) {
                EXPECT_NE(d.button, QColor(0xD8, 0xDC, 0xEC)) << d.section;
                continue;
            }
            marked = true;
            EXPECT_EQ(d.button, QColor(0xD8, 0xDC, 0xEC));
            keys.append(d.key);
        }
        ASSERT_TRUE(marked) << "paint " << paint;
    }
    ASSERT_GE(keys.size(), 3);
    for (qint64 key : keys)
        EXPECT_EQ(key, keys.first());

    // Moving the mark keeps the colour with it.
    list.HeadingIndex = 2;
    watch.drawn.clear();
    list.horizontalHeader()->viewport()->repaint();
    bool moved = false;
    for (const HeadingWatch::Drawn& d : watch.drawn)
        if (d.section == 2) {
            moved = true;
            EXPECT_EQ(d.button, QColor(0xD8, 0xDC, 0xEC));
        } else {
            EXPECT_NE(d.button, QColor(0xD8, 0xDC, 0xEC));
        }
    EXPECT_TRUE(moved);
    list.horizontalHeader()->setStyle(nullptr);
}
