/*
 * Runs the program's normal start-up and event loop, and returns 1 when start-up fails.
 */
#include "ExposedQuit.h"
#include "loginwindow/Login.h"
#include "app/App.h"

int main(int argc, char** argv)
{
    App app(argc, argv);
    if (!App::StartUp())
        return 1;
    ExposedQuit quit(Login::Instance());
    return app.exec();
}
