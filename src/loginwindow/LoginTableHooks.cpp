#include "loginwindow/Login.h"

// The table window reaches this one only through LoginHooks.

void Login::BringForward()
{
    show();
    raise();
    activateWindow();
}

void Login::HideWindow()
{
    hide();
}

QString Login::AboutPage() const
{
    return AboutUrl();
}
