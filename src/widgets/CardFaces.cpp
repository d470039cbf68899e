#include "widgets/CardFaces.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>
#include <tuple>

#include "shell/znkGlobals.h"

namespace {

// Keyed by the source picture's cache key, so a deck refilled with other pictures is
// rendered anew rather than served stale. The last field tells the kind: 0 scaled, -1 greyed,
// above 0 the strip of a joker named in a book.
using Key = std::tuple<qint64, int, int, int>;
std::map<Key, QPixmap>& Cache()
{
    static std::map<Key, QPixmap> cache;
    return cache;
}
int g_renders = 0;

const QPixmap* Source(int value)
{
    if (!znkGlobals::IsCard(value) || value >= znkGlobals::TheDeck.size())
        return nullptr;
    const QPixmap* face = znkGlobals::TheDeck[value];
    return (face && !face->isNull()) ? face : nullptr;
}

} // namespace

QPixmap CardFaces::Scaled(int value, QSize size)
{
    return Stretched(Source(value), size);
}

QPixmap CardFaces::Stretched(const QPixmap* picture, QSize size)
{
    if (!picture || picture->isNull() || size.isEmpty())
        return QPixmap();
    if (picture->size() == size)
        return *picture;
    const Key key{picture->cacheKey(), size.width(), size.height(), 0};
    auto it = Cache().find(key);
    if (it == Cache().end()) {
        ++g_renders;
        it = Cache().emplace(key, picture->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).first;
    }
    return it->second;
}

QPixmap CardFaces::Greyed(int value)
{
    const QPixmap* face = Source(value);
    if (!face)
        return QPixmap();
    const Key key{face->cacheKey(), face->width(), face->height(), -1};
    auto it = Cache().find(key);
    if (it == Cache().end()) {
        ++g_renders;
        QImage img = face->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.fillRect(img.rect(), QColor::fromRgba(SelectionGrey));
        // Multiplying fills the transparent corners too; give the card its own shape back.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawPixmap(0, 0, *face);
        p.end();
        it = Cache().emplace(key, QPixmap::fromImage(img)).first;
    }
    return it->second;
}

QPixmap CardFaces::InBook(int value, QSize size, int strip)
{
    const QPixmap scaled = Scaled(value, size);
    if (scaled.isNull() || znkGlobals::RankIndex(value) != 14 || strip < 2)
        return scaled;
    const Key key{Source(value)->cacheKey(), size.width(), size.height(), strip};
    auto it = Cache().find(key);
    if (it != Cache().end())
        return it->second;
    ++g_renders;
    QImage img = scaled.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width();
    const int edge = std::max(1, int(std::lround(2.0 * w / Width)));
    const QRect band(edge, edge, w - 2 * edge, std::min(strip, img.height()) - edge);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The face's own paper, from beside the corner where nothing is printed.
    p.fillRect(band, img.pixelColor(w * 3 / 4, std::max(edge, band.bottom() / 2)));
    // The joker's own colours: red for the red joker.
    p.setPen(value % 2 == 0 ? QColor(0xE0, 0x00, 0x00) : QColor(0x00, 0x00, 0x00));
    // The whole name when it fits as tall as a rank's corner would stand, else its short form.
    const QRect room = band.adjusted(1, 0, -1, 0);
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    QString text;
    for (const QString& name : {QStringLiteral("JOKER"), QStringLiteral("JK")}) {
        text = name;
        for (int px = room.height(); px >= 4; --px) {
            font.setPixelSize(px);
            const QRect ink = QFontMetrics(font).tightBoundingRect(name);
            if (ink.height() <= room.height() - 1 && ink.width() <= room.width())
                break;
        }
        if (QFontMetrics(font).tightBoundingRect(name).height() * 10 >= room.height() * 6)
            break;
    }
    p.setFont(font);
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    const int x = room.left() + (room.width() - ink.width()) / 2 - ink.left();
    const int y = room.top() + (room.height() - ink.height()) / 2 - ink.top();
    p.drawText(x, y, text);
    p.end();
    return Cache().emplace(key, QPixmap::fromImage(img)).first->second;
}

QSize CardFaces::ScaledSize(double factor)
{
    return QSize(int(std::lround(Width * factor)), int(std::lround(Height * factor)));
}

int CardFaces::Renders()
{
    return g_renders;
}
