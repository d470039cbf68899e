/*
 * Runs the event loop only if StartUp succeeds, then releases every asset.
 */
#include "app/App.h"
#include "assets/Assets.h"

int main(int argc, char** argv)
{
    App app(argc, argv);
    if (!App::StartUp())
        return 0;
    const int rc = app.exec();
    Assets::ReleaseAll();
    return rc;
}
