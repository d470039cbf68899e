#include "shell/SoundEffect.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>

#include "shell/MediaModule.h"

void SoundEffect::Play(const QUrl& source)
{
    // Without an audio device a player would never start, and never end.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    // A fresh player per sound, so sounds overlap; it deletes itself when done. Our sounds
    // last under two seconds, so a player still there after five is dropped whatever it says.
    auto* fx = new QSoundEffect(qApp);
    fx->setSource(source);
    QObject::connect(fx, &QSoundEffect::playingChanged, fx, [fx] {
        if (!fx->isPlaying())
            fx->deleteLater();
    });
    QObject::connect(fx, &QSoundEffect::statusChanged, fx, [fx] {
        if (fx->status() == QSoundEffect::Error)
            fx->deleteLater();
    });
    QTimer::singleShot(5000, fx, &QObject::deleteLater);
    fx->play();
}

extern "C" Q_DECL_EXPORT void ZNK_MEDIA_PLAY(const QUrl& source)
{
    SoundEffect::Play(source);
}
