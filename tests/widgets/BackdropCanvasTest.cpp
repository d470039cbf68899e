#include <QScrollBar>
#include <functional>

#include "CardTableFixture.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"

namespace {

// The buffer an image draws into, whatever was drawn: the high half of its cache key names the
// image data, the low half counts the changes made to it.
qint64 Buffer(const QImage& img)
{
    return img.cacheKey() >> 32;
}

struct CanvasCase
{
    const char* name;
    std::function<BackdropCanvas*(QWidget* window)> make;
    // One change of what the canvas shows; each redraws it.
    std::function<void(BackdropCanvas* canvas, int step)> change;
};

const CanvasCase kCanvases[] = {
    {"hand", [](QWidget* w) { return new HandCanvas(w); },
     [](BackdropCanvas* c, int step) { static_cast<HandCanvas*>(c)->Add(1 + step % 54); }},
    {"book", [](QWidget* w) { return new BookCanvas(3, w); },
     [](BackdropCanvas* c, int step) { static_cast<BookCanvas*>(c)->add(5 + 4 * (step % 2)); }},
    {"seat", [](QWidget* w) { return new FootCanvas(w); },
     [](BackdropCanvas* c, int step) { static_cast<FootCanvas*>(c)->Show(step % 2 == 0); }},
};

class BackdropCanvasTest : public CardTableTest, public ::testing::WithParamInterface<CanvasCase>
{
protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        window.resize(900, 200);
        canvas = GetParam().make(&window);
        window.show();
    }
    void Change(int step) { GetParam().change(canvas, step); }

    QWidget window;
    BackdropCanvas* canvas = nullptr;
};

// A table redraws its canvases thousands of times a game: each keeps drawing into one buffer
// and makes a new one only when its size changes.
TEST_P(BackdropCanvasTest, TheBufferIsKeptWhileTheSizeIs)
{
    const qint64 buffer = Buffer(canvas->Img);
    const uchar* bits = canvas->Img.constBits();
    for (int step = 0; step < 6; ++step) {
        const qint64 before = canvas->Img.cacheKey();
        Change(step);
        EXPECT_NE(canvas->Img.cacheKey(), before) << "step " << step << " redraws";
        EXPECT_EQ(Buffer(canvas->Img), buffer) << "step " << step;
        EXPECT_EQ(canvas->Img.constBits(), bits) << "step " << step;
    }

    canvas->resize(canvas->width() + 14, canvas->height() + 16);
    EXPECT_EQ(canvas->Img.size(), canvas->size());
    EXPECT_NE(Buffer(canvas->Img), buffer);
    const qint64 resized = Buffer(canvas->Img);
    Change(6);
    EXPECT_EQ(Buffer(canvas->Img), resized);
}

// Nobody sees a canvas of a hidden window: it draws nothing until the window shows again,
// and then shows what changed meanwhile.
TEST_P(BackdropCanvasTest, AHiddenCanvasDrawsOnlyWhenShown)
{
    Change(0);
    const QImage shownBefore = canvas->Img.copy();
    window.hide();
    const qint64 key = canvas->Img.cacheKey();
    for (int step = 1; step <= 5; ++step)
        Change(step);
    canvas->resize(canvas->width() + 14, canvas->height() + 16);
    EXPECT_EQ(canvas->Img.cacheKey(), key) << "nothing drawn while hidden";
    EXPECT_EQ(canvas->Img, shownBefore);

    window.show();
    EXPECT_NE(canvas->Img.cacheKey(), key);
    EXPECT_EQ(canvas->Img.size(), canvas->size());
    // What it shows now is what a canvas shown all along would show.
    QWidget other;
    other.resize(900, 200);
    BackdropCanvas* twin = GetParam().make(&other);
    other.show();
    for (int step = 0; step <= 5; ++step)
        GetParam().change(twin, step);
    twin->resize(canvas->size());
    EXPECT_EQ(canvas->Img, twin->Img);
}

INSTANTIATE_TEST_SUITE_P(Canvases, BackdropCanvasTest, ::testing::ValuesIn(kCanvases),
                         [](const ::testing::TestParamInfo<CanvasCase>& info) { return std::string(info.param.name); });

// The book's completion is read by the scoring whether or not the slot is seen.
TEST_F(CardTableTest, AHiddenBookStillKnowsItIsComplete)
{
    QWidget window;
    BookCanvas* book = new BookCanvas(3, &window);
    window.hide();
    for (int i = 0; i < 7; ++i)
        book->add(5 + (i % 4));
    EXPECT_EQ(book->Booked, 2);
}

} // namespace
