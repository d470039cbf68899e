/*
 * Runs the usual Action and handler, then always quits and reports success.
 */
#include "shell/QuitMenuItem.h"

#include "shell/ZnkWindow.h"

bool QuitMenuItem::Trigger()
{
    MenuItem::Trigger();
    ZnkWindow::QuitApplication();
    return true;
}
