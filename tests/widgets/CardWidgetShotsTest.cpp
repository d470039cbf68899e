// Renders the hand, the book slots and the seat panels in their main states at the three
// table sizes into <build>/widget-shots/, for a person to look at.
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include "CardTableFixture.h"
#include "assets/Assets.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"

namespace {

struct TableSize
{
    const char* name;
    QSize slot;
    int handWidth;
};
const TableSize Sizes[] = {{"small", {43, 60}, 512}, {"medium", {57, 76}, 702}, {"large", {71, 90}, 880}};

QString ShotsFolder()
{
    const QString env = qEnvironmentVariable("ZNK_SHOTS_DIR");
    if (!env.isEmpty())
        return env;
    // The test program lives in <build>/tests.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("widget-shots"));
}

// Pixels of the black and red marks on the card faces; the table's ground and the white of a
// face have none.
int FaceInk(const QImage& img)
{
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const bool black = qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
            const bool red = qRed(c) > 160 && qGreen(c) < 80 && qBlue(c) < 80;
            ink += black || red;
        }
    return ink;
}

// A picture as the window shows its canvas: at the canvas's size, with card faces in it exactly
// when the canvas holds cards. A canvas whose window is hidden leaves its picture blank or stale.
::testing::AssertionResult AsShown(const QImage& img, const QWidget& canvas, bool cards)
{
    if (img.size() != canvas.size())
        return ::testing::AssertionFailure() << "a picture of " << img.width() << "x" << img.height()
                                             << " for a canvas of " << canvas.width() << "x" << canvas.height();
    const int ink = FaceInk(img);
    if (cards != (ink >= 100))
        return ::testing::AssertionFailure() << (cards ? "no" : "stale") << " card faces in the picture (" << ink
                                             << " pixels of their ink)";
    return ::testing::AssertionSuccess();
}

class CardWidgetShotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_deck = znkGlobals::TheDeck;
        m_frames = znkGlobals::Fireworks;
        // The pictures the program draws with, as start-up loads them.
        znkGlobals::TheDeck = {nullptr};
        for (int v = 1; v <= 54; ++v) {
            ASSERT_NE(Assets::Card(v), nullptr) << v;
            znkGlobals::TheDeck.append(Assets::Card(v));
        }
        znkGlobals::Fireworks = {nullptr};
#define ZNK_APPEND(n) znkGlobals::Fireworks.append(Assets::n());
        ZNK_FIREWORK_PICTURES(ZNK_APPEND)
#undef ZNK_APPEND
        ASSERT_TRUE(QDir().mkpath(ShotsFolder()));
    }
    void TearDown() override
    {
        znkGlobals::TheDeck = m_deck;
        znkGlobals::Fireworks = m_frames;
        znkGlobals::BigGame = 0;
        znkGlobals::FireIdx = 0;
        znkGlobals::FirePoint = 0;
        znkGlobals::PlayerList = {};
    }

    // Widgets drawn on the table colour, side by side with a gap, written as one PNG.
    void Write(const QString& name, const QList<const QImage*>& images)
    {
        int w = 8, h = 0;
        for (const QImage* img : images) {
            w += img->width() + 8;
            h = std::max(h, img->height());
        }
        QImage sheet(w, h + 16, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0xF8, 0xF8, 0xFF));
        QPainter p(&sheet);
        int x = 8;
        for (const QImage* img : images) {
            p.drawImage(x, 8, *img);
            x += img->width() + 8;
        }
        p.end();
        const QString file = QDir(ShotsFolder()).filePath(name + QStringLiteral(".png"));
        ASSERT_TRUE(sheet.save(file)) << file.toStdString();
        written.append(file);
    }

    QStringList written;

private:
    QVector<const QPixmap*> m_deck;
    QVector<const QPixmap*> m_frames;
};

TEST_F(CardWidgetShotsTest, Hands)
{
    for (int s = 0; s < 3; ++s) {
        znkGlobals::BigGame = s;
        QWidget window;
        QScrollBar* scroll = new QScrollBar(Qt::Horizontal, &window);
        QPushButton* draw = new QPushButton(&window);
        draw->hide();
        FootCanvas foot0(&window);
        HandCanvas hand(&window);
        hand.resize(Sizes[s].handWidth, 96);
        hand.SetScrollBar(scroll);
        hand.DrawButton = draw;
        hand.OwnFoot = &foot0;
        // Canvases draw only while their window is on screen.
        window.show();

        // An ordinary dealt hand with a few new cards and a selection.
        for (int v : {1, 6, 11, 15, 20, 22, 29, 31, 33, 34, 38, 41, 45, 47, 49, 53, 54})
            hand.Add(v);
        hand.Sort(true);
        for (int v : {12, 30, 50})
            hand.Add(v);
        hand.Sort(false);
        hand.SetSelected(5, true);
        hand.SetSelected(6, true);
        hand.SetSelected(14, true);
        hand.Update();
        const QImage dealt = hand.Img;
        ASSERT_TRUE(AsShown(dealt, hand, true)) << Sizes[s].name << " dealt";

        // A long hand with the scroll bar in view, scrolled right; the bar lies over the
        // hand's bottom edge as the window places it.
        hand.Reset();
        for (int i = 0; i < HandRecord::Capacity(s) + 6; ++i)
            hand.Add(1 + (i * 7) % 54);
        hand.Sort(false);
        scroll->resize(Sizes[s].handWidth + 26, 14);
        scroll->setValue(3);
        ASSERT_TRUE(AsShown(hand.Img, hand, true)) << Sizes[s].name << " scrolled";
        QImage scrolled = hand.Img;
        {
            QPainter p(&scrolled);
            p.drawPixmap(-13, 85, scroll->grab());
        }

        // An empty hand after the foot is taken.
        hand.Reset();
        foot0.Enabled = false;
        hand.Update();
        const QImage empty = hand.Img;
        ASSERT_TRUE(AsShown(empty, hand, false)) << Sizes[s].name << " empty";

        Write(QStringLiteral("hand-%1-dealt").arg(QLatin1String(Sizes[s].name)), {&dealt});
        Write(QStringLiteral("hand-%1-scrolled").arg(QLatin1String(Sizes[s].name)), {&scrolled});
        Write(QStringLiteral("hand-%1-empty").arg(QLatin1String(Sizes[s].name)), {&empty});
    }
    EXPECT_EQ(written.size(), 9);
}

TEST_F(CardWidgetShotsTest, Books)
{
    for (int s = 0; s < 3; ++s) {
        znkGlobals::BigGame = s;
        std::vector<std::unique_ptr<BookCanvas>> books;
        auto make = [&](int index, bool lockLeft, bool enabled, const QVector<int>& cards) {
            books.push_back(std::make_unique<BookCanvas>(index));
            BookCanvas& b = *books.back();
            b.resize(Sizes[s].slot);
            b.IsWildBook = lockLeft;
            b.Enabled = enabled;
            for (int v : cards)
                b.add(v);
            b.Update();
        };
        make(0, false, true, {});                               // "3"
        make(0, true, true, {});                                // "Wild"
        make(0, false, false, {});                              // "X"
        make(8, false, true, {});                               // "J"
        make(5, false, true, {21, 22, 23});                     // open, three cards
        make(11, false, true, {45, 46, 47, 48, 49, 45});        // open, six cards
        make(4, false, true, {17, 18, 19, 20, 17, 18, 19});     // red book
        make(6, false, true, {25, 26, 27, 28, 25, 26, 50, 53}); // black book
        make(0, true, true, {49, 50, 51, 52, 53, 54, 49, 50, 51, 52, 53, 54}); // wild book, 12
        make(9, false, true, {37, 54, 38, 53, 39, 54});         // open, six, jokers among queens
        make(0, true, true, {53, 54, 49});                      // open wild book, three
        QList<const QImage*> images;
        for (const auto& b : books)
            images.append(&b->Img);
        Write(QStringLiteral("books-%1").arg(QLatin1String(Sizes[s].name)), images);
    }
    EXPECT_EQ(written.size(), 3);
}

TEST_F(CardWidgetShotsTest, SeatPanels)
{
    znkGlobals::PlayerList = {QStringLiteral("Ann"), QString(), QString(), QString()};
    for (int s = 0; s < 3; ++s) {
        znkGlobals::BigGame = s;
        std::vector<std::unique_ptr<FootCanvas>> feet;
        auto make = [&](bool foot, bool out, int frame) {
            feet.push_back(std::make_unique<FootCanvas>());
            FootCanvas& f = *feet.back();
            f.resize(Sizes[s].slot);
            f.UseFocusRing = out;
            f.FireworksShowing = frame > 0;
            znkGlobals::FireIdx = frame;
            znkGlobals::FirePoint = 10;
            f.Show(foot);
        };
        make(true, false, 0);    // foot waiting
        make(false, false, 0);   // foot taken
        make(true, true, 0);     // out, foot still waiting
        make(false, true, 0);    // out
        make(false, false, 6);   // fireworks
        make(false, true, 14);
        QList<const QImage*> images;
        for (const auto& f : feet)
            images.append(&f->Img);
        Write(QStringLiteral("seats-%1").arg(QLatin1String(Sizes[s].name)), images);
    }
    EXPECT_EQ(written.size(), 3);
}

} // namespace
