/*
 * Returns the version numbers fixed by the build's ZNK_VERSION macros.
 */
#include "shell/AppVersion.h"

int AppVersion::Major() { return ZNK_VERSION_MAJOR; }
int AppVersion::Minor() { return ZNK_VERSION_MINOR; }
int AppVersion::Fix() { return ZNK_VERSION_FIX; }
