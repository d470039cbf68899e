#pragma once

#include <QString>

// Spoken lines of a robot. The program speaks through the platform's text-to-speech; tests
// install their own. Saying never blocks and never cuts off a line still being spoken.
class Speech
{
public:
    virtual ~Speech() = default;
    virtual void Say(const QString& text) = 0;

    static Speech& Get();
    // Installs a replacement (nullptr restores the real one); the caller keeps ownership.
    static void Set(Speech* replacement);
};
