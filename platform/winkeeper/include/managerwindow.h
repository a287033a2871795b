#pragma once

#include "winkeeper_export.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QCefEvent;  // the browser layer's page event; only passed through here
class WebQuery;   // a page query as the browser layer read it
class QMainWindow;
class QWidget;
class LoadingOverlay;

// Process-wide registry of the main window and the named web views, and the
// one road of every web view's page queries to the query dispatcher that
// registered itself here: the browser layer's QueryRouter hands each query,
// read once, to this registry. Keeps no browser engine of its own: views are
// held as widgets and page events are only handed on. GUI thread only.
class WINKEEPER_EXPORT ManagerWindow : public QObject
{
    Q_OBJECT
public:
    using InvokeJsFunc = std::function<void(const QCefEvent &)>;
    using ParseRequestFunc = std::function<bool(const QString &, QJsonObject &)>;
    using QueryDispatchFunc = std::function<void(const WebQuery &, QJsonObject &)>;
    using InitThemeFunc = std::function<void()>;
    using QuestionOrderFunc = std::function<void(const QString &, QWidget *, const QSize &)>;

    static ManagerWindow &Instance();

    // The parent of dialogs and message boxes; null until set, and again
    // once that window is destroyed.
    void setMainWindow(QMainWindow *mainWindow);
    QMainWindow *getMainWindowPtr() const;

    // A plain child widget of the main window, parent of the second-screen windows.
    bool setInheritWidget(QWidget *widget);
    QWidget *getInheritWidget() const;

    // Page messages to the main page; false while no function is set.
    void setMaincefInvokeJs(InvokeJsFunc invokeJs);
    bool maincefInvokeJs(const QCefEvent &event);

    // Named web views ("MainCef" for the main one). A view that is destroyed
    // drops out by itself; a null view removes the name.
    void pushCefViewPtr(QWidget *view, const QString &name);
    QWidget *getCefByName(const QString &name) const;
    QStringList cefViewNames() const;
    void releaseCefView();

    // The query dispatcher's two stages and its theme notice.
    void setParseRequest(ParseRequestFunc parseRequest);
    void setParseRequestInvokeC(ParseRequestFunc parseRequestInvokeC);
    void setInitTheme(InitThemeFunc initTheme);
    // Both stages on a query already read: what every web view's query runs.
    // Without it a view's query takes the two text stages above.
    void setQueryDispatcher(QueryDispatchFunc dispatch);
    // Both stages: the first, and only when it declines the name the second
    // on the same reply. True once a stage has answered the query, so a
    // caller that tries parseRequestInvokeC on false never runs it twice.
    bool parseRequest(const QString &request, QJsonObject &reply);
    // The second stage alone; false when none is registered.
    bool parseRequestInvokeC(const QString &request, QJsonObject &reply);
    // Runs the registered theme notice; false when none is registered.
    bool initTheme();

    // Window commands on the main window; false when there is none.
    // resizable false fixes the window to the size (the login window),
    // true lets the user resize it afterwards.
    bool setMainWindowSize(int width, int height, bool resizable);
    bool setMaxWindow();
    bool setMinWindow();
    bool setFullScreen();
    // Asks the main window to close, which runs its own quit confirmation.
    bool quit();

    // A spinner over the widget while it loads; one at a time.
    void showLoading(QWidget *widget);
    void closeLoading();

    // The question-order page needs a web view, which the web-view core
    // provides by registering the function that opens it.
    void setQuestionOrderDialogFunc(QuestionOrderFunc showDialog);
    bool showQuestionOrderDialog(const QString &query, QWidget *parent, const QSize &size);

private:
    ManagerWindow();
    ~ManagerWindow() override;
    void releaseSizeLimits();
    // The answer to one page query: the page's success is "return" read as a
    // boolean, its text the whole reply.
    void answerQuery(const WebQuery &query, bool &success, QString &response);

    QPointer<QMainWindow> m_mainWindow;
    QPointer<QWidget> m_inheritWidget;
    QHash<QString, QPointer<QWidget>> m_cefViews;
    QPointer<LoadingOverlay> m_loading;
    InvokeJsFunc m_invokeJs;
    ParseRequestFunc m_parseRequest;
    ParseRequestFunc m_parseRequestInvokeC;
    QueryDispatchFunc m_queryDispatcher;
    InitThemeFunc m_initTheme;
    QuestionOrderFunc m_questionOrder;
};
