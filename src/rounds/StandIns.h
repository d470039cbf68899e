#pragma once

// The host's relays now live with the shared state.
#include "shell/znkGlobals.h"
