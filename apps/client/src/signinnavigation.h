#pragma once

// What the main window does after the sign-in and sign-out events of the
// login store: it first shows the local transition page and, once that has
// loaded, opens the signed-in page maximised or goes back to the login page at
// login size. Only the last event before the load ends counts.

#include <QString>

class SignInNavigation
{
public:
    enum class PendingLoad {
        None = 0,
        OpenTarget = 1,  // open the target page in a maximised window
        BackToLogin = 2, // the login page at the login size
    };

    // The page shown between the two: WebResources/transition.html under the
    // current directory (the installed version's folder), as a file address.
    static QString transitionPageUrl();

    void signedIn(const QString &targetUrl);
    void signedOut();

    PendingLoad pending() const { return m_pending; }
    QString targetUrl() const { return m_targetUrl; }

    // Returns what is pending and clears it: the first finished load after an
    // event acts on it, later loads do nothing.
    PendingLoad takePending();

private:
    PendingLoad m_pending = PendingLoad::None;
    QString m_targetUrl;
};
