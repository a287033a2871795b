/*
 * Keeps one pending step between a sign-in or sign-out and the next finished load; a later event
 * overwrites it, so signing out before that load cancels the opening.
 */
#include "signinnavigation.h"

#include "maincefview.h"

#include <QUrl>

QString SignInNavigation::transitionPageUrl()
{
    return QUrl::fromLocalFile(MainCefView::localPagePath(QStringLiteral("transition.html"))).toString();
}

void SignInNavigation::signedIn(const QString &targetUrl)
{
    m_targetUrl = targetUrl;
    m_pending = PendingLoad::OpenTarget;
}

void SignInNavigation::signedOut()
{
    m_pending = PendingLoad::BackToLogin;
}

SignInNavigation::PendingLoad SignInNavigation::takePending()
{
    const PendingLoad pending = m_pending;
    m_pending = PendingLoad::None;
    return pending;
}
