/*
 * Checks that StaticText draws a doubled ampersand as a single one, in pixels and through Shown,
 * while text() still returns the string as it was set.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "shell/StaticText.h"

namespace {

// A label of fixed size and colour turned into an image, so that two strings can be compared pixel
// for pixel.
QImage Painted(const QString& text)
{
    StaticText label;
    label.resize(300, 20);
    label.SetTextColor(Qt::blue);
    label.setText(text);
    return label.grab().toImage();
}

TEST(StaticText, ADoubledAmpersandShowsAsOne)
{
    const QString score = QStringLiteral("Round 1 Points: Books&&Board[1175]-Hand&&Foot[20]=1155");
    EXPECT_EQ(Painted(score), Painted(QStringLiteral("Round 1 Points: Books&Board[1175]-Hand&Foot[20]=1155")));
    EXPECT_EQ(StaticText::Shown(QStringLiteral("red && black")), QStringLiteral("red & black"));
    // A single ampersand is shown as it stands.
    EXPECT_EQ(StaticText::Shown(QStringLiteral("A&B")), QStringLiteral("A&B"));
}

TEST(StaticText, TheTextItselfKeepsWhatWasSet)
{
    StaticText label;
    label.setText(QStringLiteral("Books&&Board[0]"));
    EXPECT_EQ(label.text(), QStringLiteral("Books&&Board[0]"));
}

} // namespace
