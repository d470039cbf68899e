#pragma once

#include <QString>
#include <optional>

class PlixSocket;
class PrefClass;
class QPushButton;
class RegExField;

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

    // The join tab's name field and button, the lobby's chat entry.
    virtual RegExField* JoinName() const = 0;
    virtual QPushButton* JoinButton() const = 0;
    virtual RegExField* PlixSend() const = 0;
    // The last join asked for, and the password kept for it (taken: used once).
    virtual QString LastJoinText() const = 0;
    virtual std::optional<QString> TakeJoinPassword() = 0;
    // The lobby hears this copy's hosted game (star: a game in progress).
    virtual void SendHostMe(bool star) = 0;
    // The join tab ready for another join; the Offline button usable again.
    virtual void ResetJoin() = 0;
    virtual void EnableOffline() = 0;
};
