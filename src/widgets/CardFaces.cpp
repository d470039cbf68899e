#include "widgets/CardFaces.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>
#include <tuple>

#include "shell/znkGlobals.h"

namespace {

// Keyed by the source picture's cache key, so a deck refilled with other pictures is
// rendered anew rather than served stale.
using Key = std::tuple<qint64, int, int, bool>;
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
    const Key key{picture->cacheKey(), size.width(), size.height(), false};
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
    const Key key{face->cacheKey(), face->width(), face->height(), true};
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

QSize CardFaces::ScaledSize(double factor)
{
    return QSize(int(std::lround(Width * factor)), int(std::lround(Height * factor)));
}

int CardFaces::Renders()
{
    return g_renders;
}
