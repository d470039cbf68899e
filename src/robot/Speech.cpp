#include "robot/Speech.h"

#include "robot/FliteSpeech.h"

namespace {
Speech* g_replacement = nullptr;
}

Speech& Speech::Get()
{
    if (g_replacement)
        return *g_replacement;
    // Kept past the application object, whose end would otherwise outlive the engine's.
    static auto* real = new FliteSpeech;
    return *real;
}

void Speech::Set(Speech* replacement)
{
    g_replacement = replacement;
}
