/*
 * A Platform that records the program's beeps, messages, questions, sounds and links instead of
 * acting on them. It installs itself on construction and uninstalls itself on destruction, so only
 * one should be alive at a time.
 */
#pragma once

#include <QStringList>
#include <deque>

#include "shell/Platform.h"

class Sound;

// Records what the program asks of the platform; installed for the life of the object.
class FakePlatform : public Platform
{
public:
    FakePlatform() { Platform::Set(this); }
    ~FakePlatform() override { Platform::Set(nullptr); }

    int MainScreenHeight() override { return screenHeight; }
    void Beep() override { ++beeps; }
    void MsgBox(const QString& text) override { messages.append(text); }
    // Answers are handed out in the order they were queued. Once the queue is empty, every
    // question is answered no.
    bool AskYesNo(const QString& text) override
    {
        questions.append(text);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void PlaySound(const Sound* sound) override { sounds.push_back(sound); }
    void OpenUrl(const QString& url) override { urls.append(url); }
    bool ControlKey() override { return controlKey; }

    // The fields are public so a test can set what the program reads and check what it recorded.
    int screenHeight = 1080;
    int beeps = 0;
    QStringList messages;
    QStringList questions;
    std::deque<bool> answers;
    std::vector<const Sound*> sounds;
    QStringList urls;
    bool controlKey = false;
};
