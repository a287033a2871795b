/*
 * Connects the web pages, the main window and the code that serves them through callbacks and
 * widgets registered on a single instance. Page queries come in from QueryRouter to answerQuery(),
 * which uses the query dispatcher if one is set and otherwise the two-stage parseRequest(). A
 * command whose callback or window has not been registered reports false. Window commands act on
 * the stored main window, and the loading functions track one overlay at a time.
 */
#include "managerwindow.h"

#include "loadingoverlay.h"
#include "queryrouter.h"
#include "replytext.h"
#include "webquery.h"
#include "winkeeperlogging.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>

ManagerWindow &ManagerWindow::Instance()
{
    static ManagerWindow instance;
    return instance;
}

ManagerWindow::ManagerWindow()
{
    QueryRouter::setDispatcher([this](const WebQuery &query) {
        QueryRouter::Answer answer;
        answerQuery(query, answer.success, answer.response);
        return answer;
    });
}

ManagerWindow::~ManagerWindow()
{
    // The dispatcher captured this object, so it must be dropped before the object goes away.
    QueryRouter::setDispatcher(nullptr);
}

void ManagerWindow::answerQuery(const WebQuery &query, bool &success, QString &response)
{
    QJsonObject reply;
    if (m_queryDispatcher)
        m_queryDispatcher(query, reply);
    else
        parseRequest(query.request(), reply);
    // A reply with no "return" key, or with one that is not a boolean, counts as a failure; the
    // result of parseRequest() plays no part.
    success = reply.value(QStringLiteral("return")).toBool(false);
    response = ReplyText::write(reply);
}

void ManagerWindow::setMainWindow(QMainWindow *mainWindow)
{
    m_mainWindow = mainWindow;
}

QMainWindow *ManagerWindow::getMainWindowPtr() const
{
    return m_mainWindow.data();
}

bool ManagerWindow::setInheritWidget(QWidget *widget)
{
    // A main window must be set first; on refusal the earlier widget is kept.
    if (!m_mainWindow || !widget)
        return false;
    m_inheritWidget = widget;
    return true;
}

QWidget *ManagerWindow::getInheritWidget() const
{
    return m_inheritWidget.data();
}

void ManagerWindow::setMaincefInvokeJs(InvokeJsFunc invokeJs)
{
    m_invokeJs = std::move(invokeJs);
}

bool ManagerWindow::maincefInvokeJs(const QCefEvent &event)
{
    if (!m_invokeJs) {
        qCWarning(lcWinkeeper) << "ManagerWindow::maincefInvokeJs: no main page to send to";
        return false;
    }
    m_invokeJs(event);
    return true;
}

void ManagerWindow::pushCefViewPtr(QWidget *view, const QString &name)
{
    // A null view is a request to forget the name.
    if (!view) {
        m_cefViews.remove(name);
        return;
    }
    m_cefViews.insert(name, view);
}

QWidget *ManagerWindow::getCefByName(const QString &name) const
{
    return m_cefViews.value(name).data();
}

QStringList ManagerWindow::cefViewNames() const
{
    QStringList names;
    for (auto it = m_cefViews.cbegin(); it != m_cefViews.cend(); ++it) {
        // A destroyed view leaves its name in the map with a null pointer, so such names are
        // skipped.
        if (it.value())
            names << it.key();
    }
    names.sort();
    return names;
}

void ManagerWindow::releaseCefView()
{
    m_cefViews.clear();
}

void ManagerWindow::setParseRequest(ParseRequestFunc parseRequest)
{
    m_parseRequest = std::move(parseRequest);
}

void ManagerWindow::setParseRequestInvokeC(ParseRequestFunc parseRequestInvokeC)
{
    m_parseRequestInvokeC = std::move(parseRequestInvokeC);
}

void ManagerWindow::setQueryDispatcher(QueryDispatchFunc dispatch)
{
    m_queryDispatcher = std::move(dispatch);
}

void ManagerWindow::setInitTheme(InitThemeFunc initTheme)
{
    m_initTheme = std::move(initTheme);
}

bool ManagerWindow::parseRequest(const QString &request, QJsonObject &reply)
{
    // A first stage that returns false may already have written to the reply; the second stage
    // gets the same object and sees those entries.
    if (m_parseRequest && m_parseRequest(request, reply))
        return true;
    // The second stage's own result is ignored, so a caller that tries parseRequestInvokeC() after
    // a false does not run it twice.
    if (m_parseRequestInvokeC) {
        m_parseRequestInvokeC(request, reply);
        return true;
    }
    if (!m_parseRequest) {
        // Nobody registered: answer clearly rather than leave the page waiting.
        reply.insert(QStringLiteral("return"), false);
        reply.insert(QStringLiteral("message"), QStringLiteral("no query dispatcher registered"));
    }
    return false;
}

bool ManagerWindow::parseRequestInvokeC(const QString &request, QJsonObject &reply)
{
    if (!m_parseRequestInvokeC) {
        // A message already in the reply is kept; the default text only fills an empty one.
        reply.insert(QStringLiteral("return"), false);
        if (reply.value(QStringLiteral("message")).toString().isEmpty())
            reply.insert(QStringLiteral("message"), QStringLiteral("no query dispatcher registered"));
        return false;
    }
    return m_parseRequestInvokeC(request, reply);
}

bool ManagerWindow::initTheme()
{
    if (!m_initTheme)
        return false;
    m_initTheme();
    return true;
}

// Undoes setFixedSize(), whose limits would otherwise still bind a window that is to grow. Callers
// check the main window first, because this function does not.
void ManagerWindow::releaseSizeLimits()
{
    m_mainWindow->setMinimumSize(0, 0);
    m_mainWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

bool ManagerWindow::setMainWindowSize(int width, int height, bool resizable)
{
    if (!m_mainWindow || width <= 0 || height <= 0 || width > QWIDGETSIZE_MAX || height > QWIDGETSIZE_MAX)
        return false;
    if (m_mainWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        m_mainWindow->setWindowState(Qt::WindowNoState);
    const QSize size(width, height);
    if (resizable) {
        // The limits must go before the resize: a window fixed at 400 by 300 would clamp a request
        // for 500 by 350.
        releaseSizeLimits();
        m_mainWindow->resize(size);
    } else {
        m_mainWindow->setFixedSize(size);
    }
    // Centre it on the screen it is on, as a freshly opened window would be.
    QScreen *screen = m_mainWindow->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With 400 by 300 on an available area of 1920 by 1040 at the origin, the window lands at x =
    // 960 - 200 = 760 and y = 520 - 150 = 370.
    if (screen) {
        m_mainWindow->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                      size, screen->availableGeometry()));
    }
    return true;
}

bool ManagerWindow::setMaxWindow()
{
    if (!m_mainWindow)
        return false;
    releaseSizeLimits();
    m_mainWindow->showMaximized();
    return true;
}

bool ManagerWindow::setMinWindow()
{
    if (!m_mainWindow)
        return false;
    m_mainWindow->showMinimized();
    return true;
}

bool ManagerWindow::setFullScreen()
{
    if (!m_mainWindow)
        return false;
    releaseSizeLimits();
    m_mainWindow->showFullScreen();
    return true;
}

bool ManagerWindow::quit()
{
    if (!m_mainWindow)
        return false;
    // This only asks: the window can refuse in its closeEvent(), and the result is true either
    // way.
    m_mainWindow->close();
    return true;
}

void ManagerWindow::showLoading(QWidget *widget)
{
    if (!widget)
        return;
    if (m_loading && m_loading->parentWidget() == widget) {
        m_loading->raise();
        return;
    }
    closeLoading();
    m_loading = new LoadingOverlay(widget);
}

void ManagerWindow::closeLoading()
{
    if (!m_loading)
        return;
    // Hiding takes effect at once, while deleteLater() waits for the event loop. Clearing the
    // pointer lets showLoading() create a new overlay without waiting for the old one to go.
    m_loading->hide();
    m_loading->deleteLater();
    m_loading.clear();
}

void ManagerWindow::setQuestionOrderDialogFunc(QuestionOrderFunc showDialog)
{
    m_questionOrder = std::move(showDialog);
}

bool ManagerWindow::showQuestionOrderDialog(const QString &query, QWidget *parent, const QSize &size)
{
    if (!m_questionOrder)
        return false;
    m_questionOrder(query, parent, size);
    return true;
}
