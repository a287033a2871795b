/*
 * Shows a web page in a widget and ties the browser's load events and downloads to the rest of the
 * program. The load callbacks run the PageView step first, then switch the loading spinner and
 * emit a signal; a failed load may lead on to a local error page. InitHandler creates the handlers
 * this view owns and queues the download handler's signals to two slots, which turn them into
 * DownloadTask events for the page. The error count is shared by the views, so one view's failures
 * use up the allowance of the others.
 */
#include "maincefview.h"

#include "corelogging.h"
#include "managerinvoke.h"
#include "managerwindow.h"
#include "mycefdialoghandler.h"
#include "mycefdownloadhandler.h"
#include "mycefkeyboardhandler.h"
#include "path.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>

namespace {
// Shared by every view of the run, touched only on the GUI thread.
int s_loadErrorCount = 0;

const QString kDownloadTask = QStringLiteral("DownloadTask");

// {"taskId":"7","status":"100003","data":...}: the page's download report.
QString downloadReport(int taskId, DownLoadState state, const QJsonValue &data)
{
    // The state is written in hexadecimal without a prefix: 0x100003 becomes "100003" and 0x1a
    // would become "1a". The callers put the result into the event as a string, so the page has to
    // parse that string itself.
    const QJsonObject report{
        {QStringLiteral("taskId"), QString::number(taskId)},
        {QStringLiteral("status"), QString::number(static_cast<int>(state), 16)},
        {QStringLiteral("data"), data},
    };
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
}

// The handler's JSON texts go in as JSON; a plain text goes in as a string.
QJsonValue reportData(const QString &text)
{
    // Empty text and plain words fail to parse and fall through to the last return, which makes a
    // JSON string of them.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
    }
    return text;
}
} // namespace

MainCefView::MainCefView(const QString &url, QWidget *parent, bool showLoading)
    : PageView(url, parent, LoadingStatus::Processing), m_showLoading(showLoading)
{
    ManagerInvoke::Instance();
    InitHandler();
}

// Installs no handlers: getDownloadHandler() returns null until InitHandler has run.
MainCefView::MainCefView(QWidget *parent, bool showLoading)
    : PageView(parent, LoadingStatus::Processing), m_showLoading(showLoading)
{
    // The bridge this view's queries go to exists before the first of them.
    ManagerInvoke::Instance();
}

MainCefView::~MainCefView()
{
    // The handlers are members, so they are destroyed after this body but before the PageView
    // base. The raw pointers handed over in InitHandler are withdrawn first, or the base would be
    // left holding dangling ones.
    setDialogHandler(nullptr);
    setDownloadHandler(nullptr);
    setKeyboardHandler(nullptr);
}

void MainCefView::InitHandler()
{
    // A second call changes nothing. Without this check it would destroy handlers whose raw
    // pointers are still set on the view.
    if (m_downloadHandler)
        return;
    m_downloadHandler = std::make_unique<MyCefDownloadHandler>();
    m_dialogHandler = std::make_unique<MyCefDialogHandler>();
    m_keyboardHandler = std::make_unique<MyCefKeyboardHandler>();

    setDialogHandler(m_dialogHandler.get());
    setDownloadHandler(m_downloadHandler.get());
    setKeyboardHandler(m_keyboardHandler.get());

    // Queued, so the slots run from this view's event loop after the handler has finished its own
    // bookkeeping. A queued DownLoadState argument needs a registered metatype, which the
    // MyCefDownloadHandler constructor provides.
    connect(m_downloadHandler.get(), &MyCefDownloadHandler::sigDownloadReceiveBytes, this,
            &MainCefView::slotDownloadReceiveBytes, Qt::QueuedConnection);
    connect(m_downloadHandler.get(), &MyCefDownloadHandler::sigDownloadInfo, this,
            &MainCefView::slotDownloadInfo, Qt::QueuedConnection);
}

MyCefDownloadHandler *MainCefView::getDownloadHandler() const
{
    return m_downloadHandler.get();
}

QString MainCefView::localPagePath(const QString &fileName)
{
    return PATH::Instance().appDir() + QStringLiteral("/WebResources/") + fileName;
}

int MainCefView::loadErrorCount()
{
    return s_loadErrorCount;
}

void MainCefView::resetLoadErrorCountForTest()
{
    s_loadErrorCount = 0;
}

bool MainCefView::eventFilter(QObject *watched, QEvent *event)
{
    return PageView::eventFilter(watched, event);
}

// Presses on the view widget itself stop here; the page gets its own input.
void MainCefView::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void MainCefView::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    Q_UNUSED(canGoBack)
    Q_UNUSED(canGoForward)
    qCDebug(lcCore) << " onLoadingStateChanged " << isLoading;
}

void MainCefView::onLoadStart()
{
    PageView::onLoadStart();
    qCDebug(lcCore) << " onLoadStart ";
    if (m_showLoading)
        ManagerWindow::Instance().showLoading(this);
}

void MainCefView::onLoadEnd(int httpStatusCode)
{
    PageView::onLoadEnd(httpStatusCode);
    qCDebug(lcCore) << " onLoadEnd " << this << httpStatusCode;
    if (m_showLoading)
        ManagerWindow::Instance().closeLoading();
    // Emitted after the spinner is closed, so a directly connected slot can show it again without
    // having it closed here.
    emit sigLoadEnd();
}

void MainCefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    PageView::onLoadError(errorCode, errorMsg, failedUrl);
    qCDebug(lcCore) << "onLoadError " << this << errorMsg << failedUrl;
    // Without this the spinner would stay over a view whose load failed.
    if (m_showLoading)
        ManagerWindow::Instance().closeLoading();
    emit sigLoadError();

    // Counted after the signal, so a directly connected slot that reads loadErrorCount() does not
    // yet see this failure. A failed load of the error page itself counts as well.
    ++s_loadErrorCount;
    const QString errorPage = localPagePath(QStringLiteral("error.html"));
    // The limit keeps a broken error page from reloading itself forever. With a limit of 3,
    // failures 1 and 2 open the page, and from the third on the view stays where it is.
    if (s_loadErrorCount < kErrorPageLimit && QFileInfo::exists(errorPage))
        navigateToUrl(QUrl::fromLocalFile(errorPage).toString());
}

void MainCefView::onQCefUrlRequest(const QString &url)
{
    qCDebug(lcCore) << " onQCefUrlRequest => " << url;
    // The page asked: only where it may lead this view, the rest goes to the system's browser.
    followPageRequest(url);
}

void MainCefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                       const QVariantList &arguments)
{
    Q_UNUSED(browserId)
    Q_UNUSED(frameId)
    Q_UNUSED(method)
    Q_UNUSED(arguments)
}

void MainCefView::slotDownloadInfo(int taskId, DownLoadState state, const QString &data)
{
    QCefEvent event(kDownloadTask);
    // A failure leaves "data" empty and puts the handler's text, itself a small JSON object,
    // unparsed into "msg". The task id is not part of this event.
    if (state == DownloadFailed) {
        event.setStringProperty(QStringLiteral("code"), QStringLiteral("-100"));
        event.setStringProperty(QStringLiteral("data"), QString());
        event.setStringProperty(QStringLiteral("msg"), data);
    } else {
        const QString report = downloadReport(taskId, state, reportData(data));
        event.setStringProperty(QStringLiteral("code"), QStringLiteral("200"));
        event.setStringProperty(QStringLiteral("data"), report);
        // A stall carries a plain message: the page finds it where failures put theirs.
        if (state == DownloadStalled)
            event.setStringProperty(QStringLiteral("msg"), data);
        // Progress reports are kept out of the log, as they come with each progress update.
        if (state != DownloadInProgress)
            qCDebug(lcCore) << "slotDownloadInfo" << taskId << Qt::hex << static_cast<int>(state) << Qt::dec
                     << report;
    }
    broadcastEvent(kDownloadTask, event);
}

void MainCefView::slotDownloadReceiveBytes(int taskId, DownLoadState state, unsigned int bytes)
{
    QCefEvent event(kDownloadTask);
    event.setStringProperty(QStringLiteral("code"), QStringLiteral("200"));
    // QJsonValue has no constructor for unsigned int, and a double holds each 32-bit count
    // exactly.
    event.setStringProperty(QStringLiteral("data"),
                            downloadReport(taskId, state, static_cast<double>(bytes)));
    broadcastEvent(kDownloadTask, event);
}
