#include "shell/znkGlobals.h"

#include "assets/Assets.h"
#include "shell/Platform.h"

// The table's sounds go out through the platform, so they live above the plain state.

namespace znkGlobals {

void PlaySnd(const Sound* sound)
{
    if (!SndOn || !sound)
        return;
    if (!SndFX && (sound == Assets::Discardfx() || sound == Assets::Glassfx()))
        return;
    Platform::Get().PlaySound(sound);
}

} // namespace znkGlobals
