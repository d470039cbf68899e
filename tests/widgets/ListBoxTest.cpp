#include <functional>
#include <gtest/gtest.h>

#include "widgets/ListBox.h"

namespace {

// A sorted list of names with "Hal" selected, counting the runs of its change handler.
class ListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.SetHeadingIndex(0);
        for (const char* name : {"Dot", "Hal", "Kim"})
            list.AddRow({QLatin1String(name)});
        list.Change = [this] { ++changes; };
        list.SetListIndex(list.FindRow(0, QStringLiteral("Hal")));
        ASSERT_EQ(changes, 1);
    }
    QString Selected() const { return list.ListIndex() < 0 ? QString() : list.Cell(list.ListIndex(), 0); }

    ListBox list{1};
    int changes = 0;
};

// Rows that come and go around the selected one move it without selecting another: its owner is
// not told, whatever Qt reports.
TEST_F(ListBoxTest, RowsComingAndGoingAroundTheSelectedOneAreNoChange)
{
    for (const char* name : {"Ann", "Bea", "Zed", "Cy"})
        list.AddRow({QLatin1String(name)});
    list.removeRow(list.FindRow(0, QStringLiteral("Ann")));
    list.removeRow(list.FindRow(0, QStringLiteral("Zed")));
    EXPECT_EQ(Selected(), QStringLiteral("Hal"));
    EXPECT_EQ(changes, 1);
}

// Another row selected, the selected row taken away, or the selection cleared: each is a change.
TEST_F(ListBoxTest, AnotherEntryOrNoneSelectedIsAChange)
{
    const struct
    {
        const char* what;
        std::function<void(ListBox&)> act;
        const char* selected;   // nullptr: whichever Qt moves to, but not the one taken away
    } cases[] = {
        {"another row selected", [](ListBox& l) { l.SetListIndex(l.FindRow(0, QStringLiteral("Kim"))); }, "Kim"},
        {"the selected row taken away", [](ListBox& l) { l.removeRow(l.FindRow(0, QStringLiteral("Kim"))); }, nullptr},
        {"a row selected again", [](ListBox& l) { l.SetListIndex(0); }, "Dot"},
        {"the selection cleared", [](ListBox& l) { l.SetListIndex(-1); }, ""},
    };
    int expected = changes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(list);
        if (c.selected)
            EXPECT_EQ(Selected(), QLatin1String(c.selected));
        else
            EXPECT_NE(Selected(), QStringLiteral("Kim"));
        EXPECT_EQ(changes, ++expected);
    }
}

// The sort column holds names: each is found, and sorted, whatever its capitals.
TEST_F(ListBoxTest, NamesAreSortedAndFoundWhateverTheirCapitals)
{
    for (const char* name : {"BEA", "ann", "zed", "Cy"})
        list.AddRow({QLatin1String(name)});
    QStringList order;
    for (int row = 0; row < list.ListCount(); ++row)
        order << list.Cell(row, 0);
    EXPECT_EQ(order, (QStringList{"ann", "BEA", "Cy", "Dot", "Hal", "Kim", "zed"}));
    for (const char* asked : {"HAL", "hal", "Hal", "hAL"})
        EXPECT_EQ(list.FindRow(0, QLatin1String(asked)), 4) << asked;
    EXPECT_EQ(list.FindRow(0, QStringLiteral("ZED")), 6);
    EXPECT_EQ(list.FindRow(0, QStringLiteral("Ha")), -1);

    // Rows listed before the sort column is chosen are put in the same order.
    ListBox late{1};
    for (const char* name : {"Kim", "bo", "ANN"})
        late.AddRow({QLatin1String(name)});
    late.SetHeadingIndex(0);
    EXPECT_EQ(late.Cell(0, 0), QStringLiteral("ANN"));
    EXPECT_EQ(late.Cell(1, 0), QStringLiteral("bo"));
    EXPECT_EQ(late.Cell(2, 0), QStringLiteral("Kim"));
    EXPECT_EQ(late.FindRow(0, QStringLiteral("KIM")), 2);
}

} // namespace
