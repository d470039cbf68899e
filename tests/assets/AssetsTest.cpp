/*
 * Checks every picture and sound the Assets accessors can return, using case lists drawn from the
 * asset list macros, so a new asset is tested without editing the cases. Parameterised suites
 * check that each asset is in the compiled resources, loads, and stays cached until ReleaseAll,
 * and that each picture has the alpha its kind calls for. Further tests cover card sizes and index
 * colours, the value-to-face order of Assets::Card, the fireworks frames' size and brightness over
 * time, the other pictures' sizes and colours, and each WAV file's header and loudness. The Loads
 * and TransparencyMarks counters show when loading and marking happen.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "assets/Sound.h"

namespace {

using PictureFn = const QPixmap* (*)();
using SoundFn = const Sound* (*)();

enum class Kind { Card, Firework, Other };

// transparent picks which alpha suite takes the case; kind says whether it is a card face, a
// fireworks frame or another picture.
struct PictureCase
{
    const char* name;
    PictureFn get;
    bool transparent;
    Kind kind;
};

struct SoundCase
{
    const char* name;
    SoundFn get;
};

// Built from the same lists as the accessors, so every asset the program can ask for is here.
const std::vector<PictureCase>& Pictures()
{
    // Each list macro calls its argument once per asset, so every entry holds the name as text and
    // the accessor's address; the card entries' order is the one
    // ValueOrderFollowsTheNamedAccessors maps to values 1..54.
    static const std::vector<PictureCase> all = {
#define ZNK_CARD(n) {#n, &Assets::n, false, Kind::Card},
#define ZNK_FRAME(n) {#n, &Assets::n, true, Kind::Firework},
#define ZNK_OTHER(n, t) {#n, &Assets::n, t, Kind::Other},
        ZNK_CARD_PICTURES(ZNK_CARD) ZNK_FIREWORK_PICTURES(ZNK_FRAME) ZNK_OTHER_PICTURES(ZNK_OTHER)
#undef ZNK_CARD
#undef ZNK_FRAME
#undef ZNK_OTHER
    };
    return all;
}

const std::vector<SoundCase>& Sounds()
{
    static const std::vector<SoundCase> all = {
#define ZNK_SND(n) {#n, &Assets::n},
        ZNK_SOUNDS(ZNK_SND)
#undef ZNK_SND
    };
    return all;
}

std::vector<PictureCase> PicturesOf(Kind kind)
{
    std::vector<PictureCase> out;
    for (const PictureCase& c : Pictures())
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

// TransparentPictures and OpaquePictures split the list on the flag, so each picture runs in
// exactly one of the two alpha suites.
std::vector<PictureCase> TransparentPictures()
{
    std::vector<PictureCase> out;
    for (const PictureCase& c : Pictures())
        if (c.transparent)
            out.push_back(c);
    return out;
}

std::vector<PictureCase> OpaquePictures()
{
    std::vector<PictureCase> out;
    for (const PictureCase& c : Pictures())
        if (!c.transparent)
            out.push_back(c);
    return out;
}

// Readable parameter values in test listings, instead of raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.name;
}

// Names each instantiated test after its asset, for example All/AssetsPicture.Loads/AceH; gtest
// needs these names unique and made of letters, digits and underscores.
template <typename T>
std::string CaseName(const ::testing::TestParamInfo<T>& info)
{
    return info.param.name;
}

} // namespace

TEST(AssetsInventory, HasEveryPictureAndSound)
{
    // 54 faces, 23 fireworks frames and 8 others; 11 sounds.
    EXPECT_EQ(PicturesOf(Kind::Card).size(), 54u);
    EXPECT_EQ(PicturesOf(Kind::Firework).size(), 23u);
    EXPECT_EQ(PicturesOf(Kind::Other).size(), 8u);
    EXPECT_EQ(Sounds().size(), 11u);
    QSet<QString> names;
    for (const PictureCase& c : Pictures())
        names.insert(QString::fromLatin1(c.name));
    for (const SoundCase& c : Sounds())
        names.insert(QString::fromLatin1(c.name));
    // 96 distinct names out of 54 + 23 + 8 + 11 entries means no name is used twice across
    // pictures and sounds.
    EXPECT_EQ(names.size(), 96);
}

// ---- Pictures ----

class AssetsPicture : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(AssetsPicture, IsCompiledIntoTheResources)
{
    // Fails when a static library's resources are not linked into the program.
    const QString path = QStringLiteral(":/pictures/%1.png").arg(QLatin1String(GetParam().name));
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_P(AssetsPicture, Loads)
{
    const QPixmap* pm = GetParam().get();
    ASSERT_NE(pm, nullptr);
    EXPECT_FALSE(pm->isNull());
    EXPECT_GT(pm->width(), 0);
    EXPECT_GT(pm->height(), 0);
}

TEST_P(AssetsPicture, SecondCallReturnsTheSameObjectWithoutLoading)
{
    const QPixmap* first = GetParam().get();
    ASSERT_NE(first, nullptr);
    // Loads counts real loads, so an unchanged count shows the second call came from the cache.
    const int loads = Assets::Loads();
    EXPECT_EQ(GetParam().get(), first);
    EXPECT_EQ(Assets::Loads(), loads);
}

TEST_P(AssetsPicture, ReleaseAllEmptiesTheSlotAndTheNextCallLoadsAgain)
{
    ASSERT_NE(GetParam().get(), nullptr);
    // ReleaseAll empties every slot, so the next call must load exactly once, and the call after
    // it returns that new object.
    Assets::ReleaseAll();
    const int loads = Assets::Loads();
    const QPixmap* again = GetParam().get();
    EXPECT_EQ(Assets::Loads(), loads + 1);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isNull());
    EXPECT_EQ(GetParam().get(), again);
}

INSTANTIATE_TEST_SUITE_P(All, AssetsPicture, ::testing::ValuesIn(Pictures()),
                         CaseName<PictureCase>);

class AssetsTransparentPicture : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(AssetsTransparentPicture, HasAnAlphaChannelAndIsMarkedOnce)
{
    // Released first so the get below really loads and its mark can be counted; the second get is
    // cached and adds none.
    Assets::ReleaseAll();
    const int marks = Assets::TransparencyMarks();
    const QPixmap* pm = GetParam().get();
    ASSERT_NE(pm, nullptr);
    EXPECT_TRUE(pm->hasAlphaChannel());
    EXPECT_EQ(Assets::TransparencyMarks(), marks + 1);
    GetParam().get();
    EXPECT_EQ(Assets::TransparencyMarks(), marks + 1);
}

TEST_P(AssetsTransparentPicture, FileItselfHasSeeThroughPixels)
{
    // The alpha must come from the file: a corner pixel is clear, not just an added channel.
    QImage img(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(GetParam().name)));
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(All, AssetsTransparentPicture, ::testing::ValuesIn(TransparentPictures()),
                         CaseName<PictureCase>);

class AssetsOpaquePicture : public ::testing::TestWithParam<PictureCase>
{
};

// Cards keep see-through rounded corners, but their face is solid and they are never marked.
TEST_P(AssetsOpaquePicture, IsSolidAndNotMarked)
{
    Assets::ReleaseAll();
    const int marks = Assets::TransparencyMarks();
    const QPixmap* pm = GetParam().get();
    ASSERT_NE(pm, nullptr);
    const QImage img = pm->toImage();
    // Samples a grid every 5 pixels across and 7 down, 6 pixels in from each edge to stay clear of
    // the rounded corners; on a 71 by 96 card, x runs 6..61 and y runs 6..83.
    for (int y = 6; y < img.height() - 6; y += 7)
        for (int x = 6; x < img.width() - 6; x += 5)
            ASSERT_EQ(qAlpha(img.pixel(x, y)), 255) << x << "," << y;
    EXPECT_EQ(Assets::TransparencyMarks(), marks);
}

INSTANTIATE_TEST_SUITE_P(All, AssetsOpaquePicture, ::testing::ValuesIn(OpaquePictures()),
                         CaseName<PictureCase>);

// ---- Card faces ----

class AssetsCardFace : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(AssetsCardFace, Is71By96)
{
    const QPixmap* pm = GetParam().get();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->size(), QSize(71, 96));
}

TEST_P(AssetsCardFace, IndexInkInTheLeftmostStripHasTheSuitColour)
{
    // The hand overlaps cards so that only 16 pixels of each show: the rank and suit index
    // must be there, in red for hearts, diamonds and the red joker, in black otherwise.
    const std::string name = GetParam().name;
    // Red for names ending in H or D and for JokerRed; everything else, JokerBlack included, is
    // black.
    const bool red = name == "JokerRed"
        || (name != "JokerBlack" && (name.back() == 'H' || name.back() == 'D'));
    const QImage img = GetParam().get()->toImage();
    int redInk = 0;
    int blackInk = 0;
    // The top half of the 16-pixel strip: x 0..15, y 0..47.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;   // the see-through corner
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110)
                ++redInk;
            else if (c.red() < 70 && c.green() < 70 && c.blue() < 70)
                ++blackInk;
        }
    }
    // At least 20 pixels of the suit's ink and at most 2 of the other, so a stray pixel or two is
    // tolerated.
    if (red) {
        EXPECT_GE(redInk, 20);
        EXPECT_LE(blackInk, 2);
    } else {
        EXPECT_GE(blackInk, 20);
        EXPECT_LE(redInk, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(All, AssetsCardFace, ::testing::ValuesIn(PicturesOf(Kind::Card)),
                         CaseName<PictureCase>);

TEST(AssetsCard, ValueOrderFollowsTheNamedAccessors)
{
    const std::vector<PictureCase> cards = PicturesOf(Kind::Card);
    ASSERT_EQ(cards.size(), 54u);
    // Relies on the card list order: entry v - 1 must be the face that Assets::Card(v) returns.
    for (int v = 1; v <= 54; ++v) {
        const QPixmap* named = cards[v - 1].get();
        ASSERT_NE(named, nullptr) << cards[v - 1].name;
        EXPECT_EQ(Assets::Card(v), named) << "value " << v << " " << cards[v - 1].name;
    }
}

struct CardValueCase
{
    int value;
    PictureFn get;
    const char* name;
};

void PrintTo(const CardValueCase& c, std::ostream* os)
{
    *os << c.value << " " << c.name;
}

class AssetsCardValue : public ::testing::TestWithParam<CardValueCase>
{
};

TEST_P(AssetsCardValue, IsTheNamedFace)
{
    const QPixmap* named = GetParam().get();
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(Assets::Card(GetParam().value), named);
}

// Samples across the range: the first four values, both ends, and faces from several ranks and
// suits.
INSTANTIATE_TEST_SUITE_P(
    Spots, AssetsCardValue,
    ::testing::Values(CardValueCase{1, &Assets::ThreeH, "ThreeH"},
                      CardValueCase{2, &Assets::ThreeC, "ThreeC"},
                      CardValueCase{3, &Assets::ThreeD, "ThreeD"},
                      CardValueCase{4, &Assets::ThreeS, "ThreeS"},
                      CardValueCase{5, &Assets::FourH, "FourH"},
                      CardValueCase{29, &Assets::TenH, "TenH"},
                      CardValueCase{33, &Assets::JackH, "JackH"},
                      CardValueCase{40, &Assets::QueenS, "QueenS"},
                      CardValueCase{41, &Assets::KingH, "KingH"},
                      CardValueCase{45, &Assets::AceH, "AceH"},
                      CardValueCase{48, &Assets::AceS, "AceS"},
                      CardValueCase{49, &Assets::TwoH, "TwoH"},
                      CardValueCase{52, &Assets::TwoS, "TwoS"},
                      CardValueCase{53, &Assets::JokerBlack, "JokerBlack"},
                      CardValueCase{54, &Assets::JokerRed, "JokerRed"}),
    CaseName<CardValueCase>);

class AssetsCardOutOfRange : public ::testing::TestWithParam<int>
{
};

TEST_P(AssetsCardOutOfRange, IsNull)
{
    EXPECT_EQ(Assets::Card(GetParam()), nullptr);
}

// Both sides of 1..54, and values far outside it, give no picture.
INSTANTIATE_TEST_SUITE_P(All, AssetsCardOutOfRange, ::testing::Values(0, 55, -1, 1000));

TEST(AssetsCard, FacesAreAllDifferent)
{
    // A naming slip in the generator would give two values the same face.
    QSet<QByteArray> seen;
    for (int v = 1; v <= 54; ++v) {
        const QPixmap* pm = Assets::Card(v);
        ASSERT_NE(pm, nullptr);
        // Converted to one format, so equal faces compare equal byte for byte whatever format each
        // was loaded in.
        const QImage img = pm->toImage().convertToFormat(QImage::Format_RGB32);
        const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        EXPECT_FALSE(seen.contains(bytes)) << "value " << v;
        seen.insert(bytes);
    }
}

// ---- Other pictures ----

TEST(AssetsFireworks, FramesShareOneSizeThatCoversASeatPanel)
{
    // The first frame sets the size; it must be at least 71 by 90, and every other frame must
    // match it.
    const std::vector<PictureCase> frames = PicturesOf(Kind::Firework);
    ASSERT_EQ(frames.size(), 23u);
    const QPixmap* first = frames.front().get();
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->width(), 71);
    EXPECT_GE(first->height(), 90);
    for (const PictureCase& f : frames) {
        const QPixmap* pm = f.get();
        ASSERT_NE(pm, nullptr) << f.name;
        EXPECT_EQ(pm->size(), first->size()) << f.name;
    }
}

TEST(AssetsFireworks, BurstGrowsThenFades)
{
    // Painted area (alpha > 0) and total light (sum of alpha) along the animation.
    auto measure = [](const QPixmap* pm, int* area, long* light) {
        const QImage img = pm->toImage().convertToFormat(QImage::Format_ARGB32);
        *area = 0;
        *light = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(img.pixel(x, y));
                *area += a > 0 ? 1 : 0;
                *light += a;
            }
    };
    // Frames 2, 12 and 23 stand for early, middle and late: the middle frame must paint more than
    // four times the early area, and the late frame must carry under a third of the middle one's
    // light.
    int earlyArea = 0, midArea = 0, lateArea = 0;
    long earlyLight = 0, midLight = 0, lateLight = 0;
    measure(Assets::Fireworks2(), &earlyArea, &earlyLight);
    measure(Assets::Fireworks12(), &midArea, &midLight);
    measure(Assets::Fireworks23(), &lateArea, &lateLight);
    EXPECT_GT(earlyArea, 0);
    EXPECT_GT(midArea, earlyArea * 4);
    EXPECT_GT(lateArea, 0);
    EXPECT_LT(lateLight, midLight / 3);
}

TEST(AssetsOther, SizesSuitTheirPlaces)
{
    // NoDiscard, Back and NoHand match a card face's 71 by 96.
    EXPECT_EQ(Assets::NoDiscard()->size(), QSize(71, 96));
    EXPECT_EQ(Assets::Back()->size(), QSize(71, 96));
    EXPECT_EQ(Assets::NoHand()->size(), QSize(71, 96));
    EXPECT_EQ(Assets::NoFoot()->size(), QSize(43, 60));
    EXPECT_EQ(Assets::OnButton()->size(), QSize(16, 16));
    EXPECT_EQ(Assets::OffButton()->size(), QSize(16, 16));
    EXPECT_EQ(Assets::Smiley()->size(), QSize(16, 16));
    EXPECT_EQ(Assets::Lock()->size(), QSize(32, 32));
}

TEST(AssetsOther, LitLampIsGreenAndUnlitLampIsGrey)
{
    // Pixel (8,9) sits near the centre of the 16 by 16 lamps. Lit: green more than 60 above red
    // and blue. Unlit: channels within 12 of each other, so grey.
    const QColor on = Assets::OnButton()->toImage().pixelColor(8, 9);
    const QColor off = Assets::OffButton()->toImage().pixelColor(8, 9);
    EXPECT_GT(on.green(), on.red() + 60);
    EXPECT_GT(on.green(), on.blue() + 60);
    EXPECT_LT(std::abs(off.red() - off.green()), 12);
    EXPECT_LT(std::abs(off.green() - off.blue()), 12);
}

// ---- Sounds ----

class AssetsSound : public ::testing::TestWithParam<SoundCase>
{
};

TEST_P(AssetsSound, Loads)
{
    const Sound* s = GetParam().get();
    ASSERT_NE(s, nullptr);
    // Each sound keeps its name and points at qrc:/sounds/<name>.wav.
    EXPECT_EQ(s->Name(), QLatin1String(GetParam().name));
    EXPECT_EQ(s->Source(), QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(QLatin1String(GetParam().name))));
}

TEST_P(AssetsSound, SecondCallReturnsTheSameObjectWithoutLoading)
{
    const Sound* first = GetParam().get();
    ASSERT_NE(first, nullptr);
    const int loads = Assets::Loads();
    EXPECT_EQ(GetParam().get(), first);
    EXPECT_EQ(Assets::Loads(), loads);
}

TEST_P(AssetsSound, ReleaseAllEmptiesTheSlotAndTheNextCallLoadsAgain)
{
    ASSERT_NE(GetParam().get(), nullptr);
    Assets::ReleaseAll();
    const int loads = Assets::Loads();
    const Sound* again = GetParam().get();
    EXPECT_EQ(Assets::Loads(), loads + 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Name(), QLatin1String(GetParam().name));
}

TEST_P(AssetsSound, IsShortSixteenBitMonoPcm)
{
    QFile f(QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(GetParam().name)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // 44 bytes is the smallest canonical WAV header; RIFF at 0 and WAVE at 8 are checked before
    // the chunks are read.
    ASSERT_GE(data.size(), 44);
    ASSERT_EQ(data.left(4), QByteArray("RIFF"));
    ASSERT_EQ(data.mid(8, 4), QByteArray("WAVE"));
    // Walk the chunks: "fmt " then "data", with anything else skipped.
    int pos = 12;
    quint16 format = 0, channels = 0, bits = 0;
    quint32 rate = 0, dataBytes = 0;
    while (pos + 8 <= data.size()) {
        const QByteArray id = data.mid(pos, 4);
        // Each chunk is a 4-byte id and a little-endian 4-byte length; inside "fmt ", format,
        // channels and rate follow the 8-byte chunk header at offsets 8, 10 and 12, and bits per
        // sample is at 22.
        const quint32 len = qFromLittleEndian<quint32>(data.constData() + pos + 4);
        if (id == "fmt ") {
            format = qFromLittleEndian<quint16>(data.constData() + pos + 8);
            channels = qFromLittleEndian<quint16>(data.constData() + pos + 10);
            rate = qFromLittleEndian<quint32>(data.constData() + pos + 12);
            bits = qFromLittleEndian<quint16>(data.constData() + pos + 22);
        } else if (id == "data") {
            dataBytes = len;
            break;
        }
        // Odd-length chunks are followed by a pad byte, so the length is rounded up to even.
        pos += 8 + int(len + (len & 1));
    }
    EXPECT_EQ(format, 1);   // PCM
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    ASSERT_GT(rate, 0u);
    // Mono 16-bit audio is 2 bytes per sample: 44100 data bytes at 22050 Hz last 1 second, inside
    // the 0.05..1.5 s bounds.
    const double seconds = double(dataBytes) / (rate * 2);
    EXPECT_GT(seconds, 0.05);
    EXPECT_LE(seconds, 1.5);
}

TEST_P(AssetsSound, IsNotSilent)
{
    QFile f(QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(GetParam().name)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // The first "data" in the file marks the chunk; samples start 8 bytes on, after its id and
    // length.
    const int at = data.indexOf("data");
    ASSERT_GT(at, 0);
    int peak = 0;
    for (int i = at + 8; i + 1 < data.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(data.constData() + i))));
    // A peak above 8000, out of a 16-bit maximum of 32767, rules out silent or nearly silent
    // files.
    EXPECT_GT(peak, 8000);
}

INSTANTIATE_TEST_SUITE_P(All, AssetsSound, ::testing::ValuesIn(Sounds()), CaseName<SoundCase>);
