/*
 * Keeps one lazily filled slot per picture and per sound, indexed by enums built from the same
 * macro lists as the header's accessors. Each accessor passes its slot to LoadPicture or
 * LoadSound, which read the resource once and keep the object until ReleaseAll deletes it. g_loads
 * counts every resource read, including failed ones, and g_marks counts transparent pictures
 * loaded. ReleaseAll leaves both counters as they are.
 */
#include "assets/Assets.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include "assets/Sound.h"

namespace {

int g_loads = 0;
int g_marks = 0;

// One slot per asset; empty until its accessor is first called.
struct PictureSlot
{
    const char* name;
    bool transparent;
    QPixmap* object = nullptr;
};

struct SoundSlot
{
    const char* name;
    Sound* object = nullptr;
};

// The enum and g_pictures expand the same lists in the same order, so a Pic_ value indexes its own
// slot; card faces come first.
enum PictureId {
#define ZNK_ID(n) Pic_##n,
#define ZNK_ID2(n, t) Pic_##n,
    ZNK_CARD_PICTURES(ZNK_ID) ZNK_FIREWORK_PICTURES(ZNK_ID) ZNK_OTHER_PICTURES(ZNK_ID2)
#undef ZNK_ID
#undef ZNK_ID2
    PictureCount
};

enum SoundId {
#define ZNK_ID(n) Snd_##n,
    ZNK_SOUNDS(ZNK_ID)
#undef ZNK_ID
    SoundCount
};

PictureSlot g_pictures[PictureCount] = {
#define ZNK_CARD(n) {#n, false},
#define ZNK_FRAME(n) {#n, true},
#define ZNK_OTHER(n, t) {#n, t},
    ZNK_CARD_PICTURES(ZNK_CARD) ZNK_FIREWORK_PICTURES(ZNK_FRAME) ZNK_OTHER_PICTURES(ZNK_OTHER)
#undef ZNK_CARD
#undef ZNK_FRAME
#undef ZNK_OTHER
};

SoundSlot g_sounds[SoundCount] = {
#define ZNK_SND(n) {#n},
    ZNK_SOUNDS(ZNK_SND)
#undef ZNK_SND
};

const QPixmap* LoadPicture(PictureSlot& slot)
{
    if (slot.object)
        return slot.object;
    // A missing resource leaves the slot empty but still counts as a load, so each retry adds to
    // g_loads.
    QPixmap pm(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(slot.name)));
    ++g_loads;
    if (pm.isNull())
        return nullptr;   // the next call asks the resources again
    slot.object = new QPixmap(pm);
    if (slot.transparent) {
        // The background of a transparent picture is its alpha channel; make sure it has one.
        if (!slot.object->hasAlphaChannel()) {
            // NoOpaqueDetection: otherwise a picture with no clear pixel loses the channel again.
            *slot.object = QPixmap::fromImage(
                slot.object->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                Qt::NoOpaqueDetection);
        }
        // Counted for every transparent picture loaded, whether or not it needed converting.
        ++g_marks;
    }
    return slot.object;
}

const Sound* LoadSound(SoundSlot& slot)
{
    if (slot.object)
        return slot.object;
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(slot.name));
    ++g_loads;
    if (!QFile::exists(path))
        return nullptr;
    // The resource path becomes a qrc URL, for example "qrc:/sounds/Dealfx.wav".
    slot.object = new Sound(QLatin1String(slot.name), QUrl(QStringLiteral("qrc") + path));
    return slot.object;
}

} // namespace

#define ZNK_DEF(n) const QPixmap* Assets::n() { return LoadPicture(g_pictures[Pic_##n]); }
#define ZNK_DEF2(n, t) ZNK_DEF(n)
ZNK_CARD_PICTURES(ZNK_DEF)
ZNK_FIREWORK_PICTURES(ZNK_DEF)
ZNK_OTHER_PICTURES(ZNK_DEF2)
#undef ZNK_DEF
#undef ZNK_DEF2

#define ZNK_DEF(n) const Sound* Assets::n() { return LoadSound(g_sounds[Snd_##n]); }
ZNK_SOUNDS(ZNK_DEF)
#undef ZNK_DEF

const QPixmap* Assets::Card(int value)
{
    if (value < 1 || value > 54)
        return nullptr;
    // The card pictures open the enum, so value 1 maps to Pic_ThreeH and 54 to Pic_JokerRed.
    return LoadPicture(g_pictures[Pic_ThreeH + value - 1]);
}

void Assets::ReleaseAll()
{
    for (PictureSlot& s : g_pictures) {
        delete s.object;
        s.object = nullptr;
    }
    for (SoundSlot& s : g_sounds) {
        delete s.object;
        s.object = nullptr;
    }
}

int Assets::Loads()
{
    return g_loads;
}

int Assets::TransparencyMarks()
{
    return g_marks;
}
