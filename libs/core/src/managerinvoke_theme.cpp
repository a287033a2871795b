/*
 * Tells the theme view which skin to use and keeps the cached skin in step with the fetched one. A
 * cached skin is announced by polling until the named view has loaded, and then a fetch is
 * started; with no cached skin the fetch comes first. A fetched skin that differs from the cache
 * is stored and sent through the same polling, while an equal one ends the round.
 */
#include "managerinvoke.h"

#include "cefview.h"
#include "chatcefview.h"
#include "getusertheme.h"
#include "interactionlivemanager.h"
#include "managerwindow.h"
#include "path.h"
#include "skinpick.h"
#include "threesplitscreenwidget.h"

#include <QJsonDocument>
#include <QThread>
#include <QTimer>

namespace {
// Read each time a wait is armed, so a change leaves a timer that is already running untouched.
int s_themeNoticeIntervalMs = ManagerInvoke::kThemeNoticeIntervalMs;

const QString kDualpaneWeb = QStringLiteral("DualpaneWeb");

// The views that take the notice, and only once their page has loaded.
bool isReadyThemeView(const QString &name, QCefView *view)
{
    // The target name decides which class is expected: a view of the other class counts as not
    // ready, even if its page has loaded.
    if (name == kDualpaneWeb) {
        auto *chatView = qobject_cast<ChatCefView *>(view);
        return chatView && chatView->getCefLoadHttpStatusCode() == 200;
    }
    auto *cefView = qobject_cast<CefView *>(view);
    return cefView && cefView->getCefLoadHttpStatusCode() == 200;
}
} // namespace

void ManagerInvoke::setThemeNoticeIntervalForTest(int ms)
{
    s_themeNoticeIntervalMs = ms;
}

void ManagerInvoke::setThemeTargetName(const QString &name)
{
    m_themeTargetName = name;
}

QString ManagerInvoke::getThemeTargetName() const
{
    return m_themeTargetName;
}

QCefView *ManagerInvoke::getThemeView() const
{
    return m_themeView.data();
}

void ManagerInvoke::startThemeFetch()
{
    // Counted before the start, so an answer given during start() already finds its fetch counted.
    ++m_themeFetchCount;
    m_themeFetcher->start();
}

void ManagerInvoke::initTheme()
{
    const QString skinCode = Skinpick::getLocalCache();
    if (skinCode.isEmpty()) {
        startThemeFetch();
        return;
    }
    timerNotify(skinCode, 0);
}

void ManagerInvoke::timerNotify(const QString &skinCode, int attempt)
{
    // The view never became ready: fetch the student's skin anyway.
    if (attempt + 1 >= kThemeNoticeAttempts) {
        startThemeFetch();
        return;
    }
    // Each round looks at the view once, after the wait. With a limit of 5, attempts 0 to 3 look
    // and attempt 4 goes straight to the fetch, so there are four looks. Passing this as context
    // drops the timer if the object is destroyed.
    QTimer::singleShot(s_themeNoticeIntervalMs, this, [this, skinCode, attempt]() {
        // Name and view are looked up when the timer fires, so a target set or a view created
        // during the wait is still found.
        const QString name = m_themeTargetName;
        m_themeView = qobject_cast<QCefView *>(ManagerWindow::Instance().getCefByName(name));
        if (isReadyThemeView(name, m_themeView.data())) {
            NotifyCef(m_themeView.data(), skinCode);
            startThemeFetch();
        } else {
            timerNotify(skinCode, attempt + 1);
        }
    });
}

void ManagerInvoke::NotifyCef(QCefView *view, const QString &skinCode)
{
    // Without a view the message is skipped, but the cover image below is still updated.
    if (view) {
        const QJsonObject body{
            {QStringLiteral("type"), QStringLiteral("ON_PLAYERTHEME_CHANGED")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("skinCode"), skinCode}}}};
        QCefEvent event(QStringLiteral("sendMessage"));
        event.setIntProperty(QStringLiteral("code"), 200);
        event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
        // The body travels as JSON text inside a string property, so the page must parse it
        // separately.
        event.setStringProperty(QStringLiteral("body"),
                                QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented)));
        if (auto *chatView = qobject_cast<ChatCefView *>(view))
            chatView->InvokeJs(event);
        else if (auto *cefView = qobject_cast<CefView *>(view))
            cefView->InvokeJs(event);
        else
            view->broadcastEvent(QStringLiteral("receiveMessage"), event);
    }

    // The file name comes from the cached code, not from the skinCode argument, so the cache has
    // to be written before the notice. With the code "blue" the file is
    // blue_playerCameraCoverImage.png in the theme folder.
    const QString coverPath = PATH::Instance().chatThemePath() + QLatin1Char('/')
                              + Skinpick::getLocalCache(QStringLiteral("skinCode"))
                              + QStringLiteral("_playerCameraCoverImage.png");
    if (ThreeSplitScreenWidget *classroom = InteractionLiveManager::getInstance()->getThreeSplitScreenWidget()) {
        if (auto *cover = classroom->findChild<QWidget *>(QStringLiteral("widgetTeacherVideo_2")))
            cover->setStyleSheet(QStringLiteral("QWidget{border-image:url(%1)}").arg(coverPath));
    }
}

void ManagerInvoke::getUserThemeNotifyCef(ThemeDownloadTask::State state, const QJsonObject &userTheme)
{
    // The fetcher may answer from its worker thread; the notice runs on ours.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, state, userTheme]() {
            getUserThemeNotifyCef(state, userTheme);
        }, Qt::QueuedConnection);
        return;
    }
    // Counted after the thread change, so the counter is touched on one thread only. Unsuccessful
    // answers count too, though nothing else follows from them.
    ++m_themeAnswerCount;
    if (state != ThemeDownloadTask::State::AllFetched)
        return;
    const QString skinCode = userTheme.value(QStringLiteral("skinCode")).toString();
    if (skinCode == Skinpick::getLocalCache())
        return;
    // Stored before the notice, because NotifyCef reads the cache for the cover image and the next
    // answer is compared with it.
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), skinCode);
    timerNotify(skinCode, 0);
}
