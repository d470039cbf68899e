#include "robot/Speech.h"

#include "shell/MediaModule.h"

namespace {
Speech* g_replacement = nullptr;

// Says nothing: the program without its media module.
class Silence : public Speech
{
public:
    void Say(const QString&) override {}
};
}

Speech& Speech::Get()
{
    if (g_replacement)
        return *g_replacement;
    // Kept past the application object, whose end would otherwise outlive the engine's.
    static Speech* real = [] {
        Speech* s = MediaModule::MakeSpeech();
        return s ? s : new Silence;
    }();
    return *real;
}

void Speech::Set(Speech* replacement)
{
    g_replacement = replacement;
}
