#pragma once

#include <QDateTime>
#include <QUrl>
#include <QWebEnginePage>

// Where the page of a view may lead the view's main frame, which carries the
// page bridge. What the embedding code loads (navigateToUrl, reload, history)
// may go anywhere, server redirects included: the query policy answers the
// page it lands on as its own origin. What the page starts itself (a link,
// script, meta refresh, form, a redirect after one of these, a new window)
// goes only to a trusted origin (the client's own pages among them) or to
// the origin the embedding code last chose for this view; any other http(s)
// address opens in the system's browser, anything else is refused.
class QCefNavigationGuard
{
public:
    enum class Verdict { Follow, OpenOutside, Refuse };

    // The embedding code starts the next load, reload or history step.
    void clientStarts() { m_nextStarter = Starter::Client; }
    // The view itself goes where its page asked to (a new window it followed).
    void pageStarts() { m_nextStarter = Starter::Page; }

    // A main-frame navigation is about to start. lastCommitted is when the
    // frame last committed a document: server redirects come before the
    // commit, a script's or meta refresh's redirect after it.
    Verdict judge(const QUrl &url, QWebEnginePage::NavigationType type, const QDateTime &lastCommitted);
    // Where a page may lead the view on its own, with nothing else known.
    Verdict judgePageAddress(const QUrl &url) const;
    // The main frame committed a document.
    void committed() { m_pending = Starter::None; }

    // Hands an address the page may not lead the view to to the system's
    // browser (http and https only, from the event loop) and logs it.
    static void handOff(int browserId, const QUrl &url, Verdict verdict);

private:
    enum class Starter { None, Client, Page };

    Verdict follow(Starter starter);
    static QUrl originOf(const QUrl &url);

    // Who starts the next navigation of the kinds only the embedding code
    // or the view start; the page when neither said so (history.back()).
    Starter m_nextStarter = Starter::None;
    // Who started the navigation not yet committed, and when.
    Starter m_pending = Starter::None;
    QDateTime m_pendingSince;
    // The origin of the last address the embedding code chose (after its
    // server's redirects): its own further pages stay in the view.
    QUrl m_chosenOrigin;
};
