#pragma once

// The application's menu bar sits with the shell now, below every window.
#include "shell/LoginMenubar.h"
