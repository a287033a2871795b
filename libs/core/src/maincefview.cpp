#include "maincefview.h"

#include "jsonhandler.h"
#include "managerinvoke.h"
#include "managerwindow.h"
#include "mycefdialoghandler.h"
#include "mycefdownloadhandler.h"
#include "mycefkeyboardhandler.h"
#include "querylogtext.h"

#include <QDebug>
#include <QDir>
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
    : QCefView(url, parent), m_showLoading(showLoading)
{
    InitHandler();
}

MainCefView::MainCefView(QWidget *parent, bool showLoading)
    : QCefView(parent), m_showLoading(showLoading)
{
}

MainCefView::~MainCefView()
{
    setDialogHandler(nullptr);
    setDownloadHandler(nullptr);
    setKeyboardHandler(nullptr);
}

void MainCefView::InitHandler()
{
    if (m_downloadHandler)
        return;
    m_downloadHandler = std::make_unique<MyCefDownloadHandler>();
    m_dialogHandler = std::make_unique<MyCefDialogHandler>();
    m_keyboardHandler = std::make_unique<MyCefKeyboardHandler>();

    setDialogHandler(m_dialogHandler.get());
    setDownloadHandler(m_downloadHandler.get());
    setKeyboardHandler(m_keyboardHandler.get());

    connect(m_downloadHandler.get(), &MyCefDownloadHandler::sigDownloadReceiveBytes, this,
            &MainCefView::slotDownloadReceiveBytes, Qt::QueuedConnection);
    connect(m_downloadHandler.get(), &MyCefDownloadHandler::sigDownloadInfo, this,
            &MainCefView::slotDownloadInfo, Qt::QueuedConnection);
}

MyCefDownloadHandler *MainCefView::getDownloadHandler() const
{
    return m_downloadHandler.get();
}

void MainCefView::InvokeJs(const QString &message)
{
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setStringProperty(QStringLiteral("msg"), message);
    broadcastEvent(QStringLiteral("receiveMessage"), event);
}

void MainCefView::InvokeJs(const QCefEvent &event)
{
    broadcastEvent(QStringLiteral("receiveMessage"), event);
}

QString MainCefView::localPagePath(const QString &fileName)
{
    return QDir::currentPath() + QStringLiteral("/WebResources/") + fileName;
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
    return QCefView::eventFilter(watched, event);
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
    qDebug() << " onLoadingStateChanged " << isLoading;
}

void MainCefView::onLoadStart()
{
    m_loadStatusCode = 102;
    qDebug() << " onLoadStart ";
    if (m_showLoading)
        ManagerWindow::Instance().showLoading(this);
}

void MainCefView::onLoadEnd(int httpStatusCode)
{
    m_loadStatusCode = httpStatusCode;
    qDebug() << " onLoadEnd " << this << httpStatusCode;
    if (m_showLoading)
        ManagerWindow::Instance().closeLoading();
    emit sigLoadEnd();
}

void MainCefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    m_loadStatusCode = errorCode;
    qDebug() << "onLoadError " << this << errorMsg << failedUrl;
    // Without this the spinner would stay over a view whose load failed.
    if (m_showLoading)
        ManagerWindow::Instance().closeLoading();
    emit sigLoadError();

    ++s_loadErrorCount;
    const QString errorPage = localPagePath(QStringLiteral("error.html"));
    if (s_loadErrorCount < kErrorPageLimit && QFileInfo::exists(errorPage))
        navigateToUrl(QUrl::fromLocalFile(errorPage).toString());
}

void MainCefView::onQCefUrlRequest(const QString &url)
{
    qDebug() << " onQCefUrlRequest => " << url;
    navigateToUrl(url);
}

void MainCefView::onQCefQueryRequest(const QCefQuery &query)
{
    const QString request = query.reqeust();
    qDebug().noquote() << "onQCefQueryRequest=>" << QueryLogText::redacted(request);

    QJsonObject reply;
    ManagerInvoke &invoke = ManagerInvoke::Instance();
    if (!invoke.parseRequest(request, reply))
        invoke.parseRequestInvokeC(request, reply);

    query.setResponseResult(reply.value(QStringLiteral("return")).toBool(false),
                            JsonHandler::Instance()->objectToString(reply), 0);
    responseQCefQuery(query);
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
        if (state != DownloadInProgress)
            qDebug() << "slotDownloadInfo" << taskId << Qt::hex << static_cast<int>(state) << Qt::dec
                     << report;
    }
    broadcastEvent(kDownloadTask, event);
}

void MainCefView::slotDownloadReceiveBytes(int taskId, DownLoadState state, unsigned int bytes)
{
    QCefEvent event(kDownloadTask);
    event.setStringProperty(QStringLiteral("code"), QStringLiteral("200"));
    event.setStringProperty(QStringLiteral("data"),
                            downloadReport(taskId, state, static_cast<double>(bytes)));
    broadcastEvent(kDownloadTask, event);
}
