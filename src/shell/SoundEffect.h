#pragma once

#include <QUrl>

// Plays one sound through the platform's audio. Lives in the media module that the program
// loads on the first sound, so start-up does not load the audio libraries.
class SoundEffect
{
public:
    static void Play(const QUrl& source);
};
