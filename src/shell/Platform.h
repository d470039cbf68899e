#pragma once

#include <QString>

class Sound;

// The platform services that tests must control: the screen, beeps, message boxes, sound, the
// Control key and opening a web page. The program uses the real one; a test installs its own.
class Platform
{
public:
    virtual ~Platform() = default;
    virtual int MainScreenHeight();
    virtual void Beep();
    virtual void MsgBox(const QString& text);
    // true for Yes
    virtual bool AskYesNo(const QString& text);
    virtual void PlaySound(const Sound* sound);
    virtual void OpenUrl(const QString& url);
    // The Control key is held down at this moment.
    virtual bool ControlKey();

    static Platform& Get();
    // Installs a replacement (nullptr restores the real one); the caller keeps ownership.
    static void Set(Platform* replacement);
};
