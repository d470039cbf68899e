#include "assets/Assets.h"
#include "loginwindow/Login.h"
#include "loginwindow/LoginMenubar.h"
#include "shell/App.h"

int main(int argc, char** argv)
{
    App app(argc, argv);
    App::SetUpFonts();
    LoginMenubar::Instance();
    // The application's Open runs first: the windows may then rely on the shared objects.
    if (!App::EventOpen())
        return 0;
    Login::Instance()->show();
    const int rc = app.exec();
    Assets::ReleaseAll();
    return rc;
}
