/*
 * Checks PlayerText, a label whose text colour comes from two setters: Disable switches between
 * grey and black, and SetTextColor sets any colour. The chosen colour shows in TextColor, in the
 * palette's WindowText and in the painted glyphs, which Ink measures. Disable only greys the text:
 * the widget stays enabled, so MouseDown still sees clicks.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/PlayerText.h"

namespace {
const QColor Grey(0x50, 0x50, 0x50);
const QColor Black(0x00, 0x00, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);

// The darkest pixel of the label, which is the colour its text is drawn in.
QColor Ink(PlayerText& label)
{
    // grab renders the label off-screen, so it need not be shown; starting from white, any pixel
    // darker than the lightest one replaces it.
    const QImage img = label.grab().toImage();
    QColor darkest = Qt::white;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
    return darkest;
}
} // namespace

TEST(PlayerTextTest, DisableSetsTheFlagAndTheColour)
{
    struct Step
    {
        bool disable;
        QColor colour;
    };
    PlayerText label(QStringLiteral("[ Waiting for Player ]"));
    EXPECT_FALSE(label.Disabled());
    EXPECT_EQ(label.TextColor(), Black);
    // Disabling twice in a row stays grey, and no step touches the text.
    for (const Step& s : std::vector<Step>{{true, Grey}, {true, Grey}, {false, Black}, {true, Grey}, {false, Black}}) {
        label.Disable(s.disable);
        EXPECT_EQ(label.Disabled(), s.disable);
        EXPECT_EQ(label.TextColor(), s.colour);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), s.colour);
        EXPECT_EQ(label.text(), QStringLiteral("[ Waiting for Player ]"));
    }
}

TEST(PlayerTextTest, TurnColourAndDisableMeet)
{
    PlayerText label(QStringLiteral("Bob"));
    label.SetTextColor(Blue);
    EXPECT_EQ(label.TextColor(), Blue);
    EXPECT_FALSE(label.Disabled());
    // Disable(false) sets black even when the label was not disabled, so a colour set by
    // SetTextColor does not survive it.
    label.Disable(false);
    EXPECT_EQ(label.TextColor(), Black);
}

TEST(PlayerTextTest, PaintsInItsColour)
{
    PlayerText label(QStringLiteral("[ Click to Play ]"));
    label.resize(130, 13);
    // The darkest pixel of the glyphs is the text colour, give or take anti-aliasing.
    label.Disable(true);
    EXPECT_NEAR(Ink(label).lightness(), Grey.lightness(), 12);
    label.Disable(false);
    // Black has lightness 0; the margin of 12 allows for anti-aliased edges.
    EXPECT_LE(Ink(label).lightness(), 12);
    label.SetTextColor(Blue);
    const QColor blue = Ink(label);
    // A blue channel more than 100 above red tells blue ink from grey or black, whose channels are
    // equal.
    EXPECT_GT(blue.blue(), blue.red() + 100);
}

TEST(PlayerTextTest, AGreyedSeatStillTakesClicks)
{
    PlayerText label(QStringLiteral("Bob"));
    label.resize(130, 13);
    std::vector<QPoint> clicks;
    label.MouseDown = [&](int x, int y) {
        clicks.emplace_back(x, y);
        return true;
    };
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 5));
    label.Disable(true);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(20, 6));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], QPoint(10, 5));
    EXPECT_EQ(clicks[1], QPoint(20, 6));
    // Qt sends no mouse events to a disabled widget, so greying must not disable the label.
    EXPECT_TRUE(label.isEnabled());

    PlayerText unhandled(QStringLiteral("Al"));
    unhandled.show();
    // With no MouseDown set, the click is simply absorbed.
    QTest::mouseClick(&unhandled, Qt::LeftButton);
}
