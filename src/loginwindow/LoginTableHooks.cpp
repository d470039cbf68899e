/*
 * Serves the table window's calls: showing or hiding this window, the about page, the last joined
 * host, a one-time password hand-over, and resetting the join controls.
 */
#include "loginwindow/Login.h"

#include <QLineEdit>
#include <QPushButton>

#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"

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

QString Login::LastJoinText() const
{
    return LastJoin;
}

std::optional<QString> Login::TakeJoinPassword()
{
    // A second call gets an empty optional until another password is kept.
    std::optional<QString> password = JoinPassword;
    JoinPassword.reset();
    return password;
}

void Login::ResetJoin()
{
    JoinIP()->setEnabled(true);
    OnlineHosts()->SetListIndex(-1);
    JoinButton()->setText(QStringLiteral("Join"));
    if (JoinIP()->echoMode() != QLineEdit::Normal)
        JoinIP()->clear();
}

void Login::EnableOffline()
{
    Offline()->setEnabled(true);
}
