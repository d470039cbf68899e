#pragma once

#include <QString>

class PlixSocket;
class PrefClass;

// What the table window needs of the Login window above it. The Login window implements it
// and registers itself for as long as it exists.
class LoginHooks
{
public:
    virtual ~LoginHooks() = default;

    // The registered Login window; null while there is none.
    static LoginHooks* Current();
    static void SetCurrent(LoginHooks* login);

    // The lobby hears this copy's table status.
    virtual void SendStatus() = 0;
    // The one preferences store of the program.
    virtual PrefClass* Prefs() const = 0;
    // The link to the lobby.
    virtual PlixSocket* PlixSock() const = 0;
    // The Login window shown, raised and made the active window.
    virtual void BringForward() = 0;
    // The Login window hidden.
    virtual void HideWindow() = 0;
    // The web page "About ZNK..." opens.
    virtual QString AboutPage() const = 0;
};
