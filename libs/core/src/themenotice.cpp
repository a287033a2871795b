/*
 * Pushes the cached skin code to the target web view and then fetches the student's current skin.
 * start() enters a timer loop in retry(), which looks the view up anew on each tick; once the view
 * is ready it gets the notice and the fetch starts. onFetched() stores a changed code and enters
 * the loop again, so the cycle ends when an answer matches the cache. The target name, the view
 * last found and the counters are plain members without a lock, so work on them stays on this
 * object's thread.
 */
#include "themenotice.h"

#include "chatcefview.h"
#include "cefview.h"
#include "getusertheme.h"
#include "interactionlivemanager.h"
#include "managerinvoke.h"
#include "managerwindow.h"
#include "path.h"
#include "skinpick.h"
#include "threesplitscreenwidget.h"

#include <QThread>
#include <QTimer>

namespace {
int s_intervalMs = ThemeNotice::kIntervalMs;

const QString kDualpaneWeb = QStringLiteral("DualpaneWeb");

// The views that take the notice, and only once their page has loaded: the
// second-screen chat view under "DualpaneWeb", a classroom view under any
// other name.
PageView *readyView(const QString &name, QCefView *view)
{
    // The casts give both branches one type; a view of the wrong class comes out null and counts
    // as not ready.
    PageView *pageView = name == kDualpaneWeb ? static_cast<PageView *>(qobject_cast<ChatCefView *>(view))
                                              : static_cast<PageView *>(qobject_cast<CefView *>(view));
    return pageView && pageView->getCefLoadHttpStatusCode() == 200 ? pageView : nullptr;
}
} // namespace

ThemeNotice &ThemeNotice::instance()
{
    static ThemeNotice notice;
    return notice;
}

ThemeNotice::ThemeNotice() : QObject(nullptr)
{
    // The fetch answers through the dispatcher's operation, as the registry knows it.
    m_fetcher = new GetUserTheme([](ThemeDownloadTask::State state, const QJsonObject &userTheme) {
        ManagerInvoke::Instance().getUserThemeNotifyCef(state, userTheme);
    });
}

ThemeNotice::~ThemeNotice()
{
    delete m_fetcher;
}

void ThemeNotice::setIntervalForTest(int ms)
{
    s_intervalMs = ms;
}

void ThemeNotice::setTargetName(const QString &name)
{
    m_targetName = name;
}

QString ThemeNotice::targetName() const
{
    return m_targetName;
}

QCefView *ThemeNotice::view() const
{
    return m_view.data();
}

void ThemeNotice::startFetch()
{
    ++m_fetchCount;
    m_fetcher->start();
}

void ThemeNotice::start()
{
    const QString skinCode = Skinpick::getLocalCache();
    if (skinCode.isEmpty()) {
        startFetch();
        return;
    }
    retry(skinCode, 0);
}

void ThemeNotice::retry(const QString &skinCode, int attempt)
{
    // The view never became ready: fetch the student's skin anyway.
    if (attempt + 1 >= kAttempts) {
        // With kAttempts 25, attempts 0 to 23 each wait and look once, and attempt 24 ends here:
        // 24 looks, about 12 seconds at 500 ms.
        startFetch();
        return;
    }
    QTimer::singleShot(s_intervalMs, this, [this, skinCode, attempt]() {
        // Read when the timer fires, so a name set during the wait takes effect; the copy keeps
        // lookup and class check on the same name.
        const QString name = m_targetName;
        m_view = qobject_cast<QCefView *>(ManagerWindow::Instance().getCefByName(name));
        if (readyView(name, m_view.data())) {
            notify(m_view.data(), skinCode);
            startFetch();
        } else {
            retry(skinCode, attempt + 1);
        }
    });
}

void ThemeNotice::notify(QCefView *view, const QString &skinCode)
{
    const QJsonObject data{{QStringLiteral("skinCode"), skinCode}};
    const QCefEvent notice =
        PageView::pageMessage(QStringLiteral("ON_PLAYERTHEME_CHANGED"), data, QJsonDocument::Indented);
    // A null view fails both tests and gets no message, but the classroom cover below is still
    // set.
    if (auto *pageView = qobject_cast<PageView *>(view))
        pageView->InvokeJs(notice);
    else if (view)
        view->broadcastEvent(QStringLiteral("receiveMessage"), notice);

    const QString coverPath = PATH::Instance().chatThemePath() + QLatin1Char('/')
                              + Skinpick::getLocalCache(QStringLiteral("skinCode"))
                              + QStringLiteral("_playerCameraCoverImage.png");
    if (ThreeSplitScreenWidget *classroom = InteractionLiveManager::getInstance()->getThreeSplitScreenWidget())
        classroom->setTeacherVideoCoverImage(coverPath);
}

void ThemeNotice::onFetched(ThemeDownloadTask::State state, const QJsonObject &userTheme)
{
    // The fetcher may answer from its worker thread; the notice runs on ours.
    if (QThread::currentThread() != thread()) {
        // The lambda holds copies, since the caller's references may be gone when it runs. The
        // second pass is on the right thread and goes on to count the answer once.
        QMetaObject::invokeMethod(this, [this, state, userTheme]() { onFetched(state, userTheme); },
                                  Qt::QueuedConnection);
        return;
    }
    ++m_answerCount;
    if (state != ThemeDownloadTask::State::AllFetched)
        return;
    const QString skinCode = userTheme.value(QStringLiteral("skinCode")).toString();
    if (skinCode == Skinpick::getLocalCache())
        return;
    // Stored before the retry because notify() builds the cover path from the cache, not from its
    // skinCode argument.
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), skinCode);
    retry(skinCode, 0);
}
