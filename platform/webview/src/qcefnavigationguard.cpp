#include "qcefnavigationguard.h"

#include "qcefprofile.h"
#include "qcefquerypolicy.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimer>

namespace {

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

QUrl QCefNavigationGuard::originOf(const QUrl &url)
{
    if (!isWebScheme(url) || url.host().isEmpty())
        return QUrl();
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host().toLower());
    origin.setPort(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    return origin;
}

QCefNavigationGuard::Verdict QCefNavigationGuard::judgePageAddress(const QUrl &url) const
{
    if (QCefTrustedOrigins::current().isTrusted(url))
        return Verdict::Follow;
    const QUrl origin = originOf(url);
    if (origin.isValid() && origin == m_chosenOrigin)
        return Verdict::Follow;
    return isWebScheme(url) && !url.host().isEmpty() ? Verdict::OpenOutside : Verdict::Refuse;
}

QCefNavigationGuard::Verdict QCefNavigationGuard::follow(Starter starter)
{
    m_pending = starter;
    m_pendingSince = QDateTime::currentDateTimeUtc();
    return Verdict::Follow;
}

QCefNavigationGuard::Verdict QCefNavigationGuard::judge(const QUrl &url, QWebEnginePage::NavigationType type,
                                                        const QDateTime &lastCommitted)
{
    const Starter announced = m_nextStarter;
    m_nextStarter = Starter::None;

    switch (type) {
    case QWebEnginePage::NavigationTypeTyped:
        // Only the embedding code loads an address this way; an address the view
        // follows for its page was judged before.
        if (announced == Starter::Page)
            return follow(Starter::Page);
        m_chosenOrigin = originOf(url);
        return follow(Starter::Client);
    case QWebEnginePage::NavigationTypeReload:
    case QWebEnginePage::NavigationTypeBackForward:
        // The same document again, or one the view showed before: each was let in
        // when it came. Who asked decides how its server's redirects are judged.
        return follow(announced == Starter::Client ? Starter::Client : Starter::Page);
    case QWebEnginePage::NavigationTypeRedirect: {
        const bool committedSince = lastCommitted.isValid() && lastCommitted > m_pendingSince;
        if (m_pending == Starter::Client && !committedSince) {
            // The server of the address the embedding code chose sends it on.
            m_chosenOrigin = originOf(url);
            return Verdict::Follow;
        }
        break;
    }
    default:
        break;
    }
    const Verdict verdict = judgePageAddress(url);
    if (verdict == Verdict::Follow)
        follow(Starter::Page);
    return verdict;
}

void QCefNavigationGuard::handOff(int browserId, const QUrl &url, Verdict verdict)
{
    if (verdict == Verdict::Follow)
        return;
    const bool outside = verdict == Verdict::OpenOutside;
    QCefProfile::instance()->log(QStringLiteral("view %1: page's navigation to %2 %3")
                                     .arg(browserId)
                                     .arg(QCefProfile::loggable(url),
                                          outside ? QStringLiteral("opened in the system's browser")
                                                  : QStringLiteral("refused")));
    if (!outside)
        return;
    // Not from inside the engine's call.
    QTimer::singleShot(0, QCoreApplication::instance(), [url] { QDesktopServices::openUrl(url); });
}
