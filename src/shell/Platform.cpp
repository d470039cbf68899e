/*
 * Routes the program's platform services through one replaceable object. Get returns the installed
 * Platform, by default a static real one whose methods call Qt directly, and Set swaps in a
 * replacement or restores the real one on nullptr.
 */
#include "shell/Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include "assets/Sound.h"
#include "shell/MediaModule.h"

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
    // With no primary screen the height is 0.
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
    // No is the default, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Platform::PlaySound(const Sound* sound)
{
    // A null sound plays nothing, and without the media module MediaModule plays nothing either.
    if (sound)
        MediaModule::PlaySound(sound->Source());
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
