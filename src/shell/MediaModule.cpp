/*
 * Finds the optional media library at run time and hands out its two entry points. Load searches
 * up to three folders once and caches what it resolved in one static Module, and every public call
 * goes through it. A missing library or symbol leaves a null pointer, which PlaySound skips and
 * MakeSpeech turns into nullptr.
 */
#include "shell/MediaModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

using PlayFn = void (*)(const QUrl&);
using SpeechFn = Speech* (*)();

struct Module
{
    bool tried = false;
    PlayFn play = nullptr;
    SpeechFn speech = nullptr;
};

Module& Load()
{
    static Module m;
    if (m.tried)
        return m;
    // Set before the search, so a failed search is not repeated on later calls.
    m.tried = true;
    // Beside the program, one folder up (the tests' and benchmarks' programs), or where an
    // installed program keeps it.
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& dir : {here.path(), here.filePath(QStringLiteral("..")), here.filePath(QStringLiteral(ZNK_MEDIA_FROM_BIN))}) {
        QLibrary lib(QDir(dir).filePath(QStringLiteral("znk_media")));
        if (!lib.load())
            continue;
        m.play = reinterpret_cast<PlayFn>(lib.resolve(ZNK_MEDIA_STRINGIFY(ZNK_MEDIA_PLAY)));
        m.speech = reinterpret_cast<SpeechFn>(lib.resolve(ZNK_MEDIA_STRINGIFY(ZNK_MEDIA_SPEECH)));
        // The first folder whose library loads ends the search, even if a symbol did not resolve
        // there.
        break;
    }
    return m;
}

} // namespace

void MediaModule::PlaySound(const QUrl& source)
{
    if (PlayFn play = Load().play)
        play(source);
}

Speech* MediaModule::MakeSpeech()
{
    SpeechFn make = Load().speech;
    return make ? make() : nullptr;
}

bool MediaModule::Loaded()
{
    // Only the sound entry point is checked, so speech may be absent even when this is true.
    return Load().play != nullptr;
}
