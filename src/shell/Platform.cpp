#include "shell/Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "assets/Sound.h"

namespace {
Platform g_real;
Platform* g_current = &g_real;
}

Platform& Platform::Get()
{
    return *g_current;
}

void Platform::Set(Platform* replacement)
{
    g_current = replacement ? replacement : &g_real;
}

int Platform::MainScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

void Platform::Beep()
{
    QApplication::beep();
}

void Platform::MsgBox(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillory"), text, QMessageBox::Ok);
    box.exec();
}

bool Platform::AskYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillory"), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Platform::PlaySound(const Sound* sound)
{
    // Without an audio device a player would never start, and never end.
    if (!sound || QMediaDevices::defaultAudioOutput().isNull())
        return;
    // A fresh player per sound, so sounds overlap; it deletes itself when done. Our sounds
    // last under two seconds, so a player still there after five is dropped whatever it says.
    auto* fx = new QSoundEffect(qApp);
    fx->setSource(sound->Source());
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

void Platform::OpenUrl(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}

bool Platform::ControlKey()
{
    // Asked of the window system, not taken from the last event: a menu may open later.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
