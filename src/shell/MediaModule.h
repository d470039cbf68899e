#pragma once

#include <QUrl>

class Speech;

// The sound and speech libraries, kept out of start-up: a module of their own, loaded on the
// first sound or spoken line. Without the module the program plays and says nothing.
class MediaModule
{
public:
    static void PlaySound(const QUrl& source);
    // The platform's speech, made once; nullptr without the module.
    static Speech* MakeSpeech();
    // Whether the module was found and loaded (it loads on first use).
    static bool Loaded();
};

// The module's entry points.
#define ZNK_MEDIA_PLAY znkMediaPlaySound
#define ZNK_MEDIA_SPEECH znkMediaMakeSpeech
#define ZNK_MEDIA_STRINGIFY2(x) #x
#define ZNK_MEDIA_STRINGIFY(x) ZNK_MEDIA_STRINGIFY2(x)
