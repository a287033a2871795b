#pragma once

#include "webview_export.h"

#include "qcefview.h"

#include <QJsonDocument>
#include <QJsonValue>

// Exported as the base of the views of core, Quizpanel and Broadview.
//
// A web view of the system's own pages: what the main view, the classroom and
// player views and the chat views share. It keeps how the last load ended,
// pushes page messages to the page as "receiveMessage" and hands every page
// query to the one road of the command bridge (QueryRouter).
class WEBVIEW_EXPORT PageView : public QCefView
{
    Q_OBJECT
public:
    // The load status while a page loads: 102 for the main view, which shows
    // its own loading, 403 (nothing there yet) for the others.
    enum class LoadingStatus { Processing = 102, NotLoaded = 403 };

    PageView(const QString &url, QWidget *parent, LoadingStatus whileLoading);
    PageView(QWidget *parent, LoadingStatus whileLoading);
    ~PageView() override;

    // 403 after construction, the loading status while a page loads, then
    // the HTTP status of the last finished load or the error code of the
    // last failed one.
    int getCefLoadHttpStatusCode() const { return m_loadStatusCode; }

    // The page message's text form: the text as the "msg" of a "sendMessage" event.
    void InvokeJs(const QString &message);
    // The page message's event form: the event broadcast unchanged as "receiveMessage".
    virtual void InvokeJs(const QCefEvent &event);

    // The event form's event: "sendMessage" with "code" 200, "message" "ok"
    // and "body" the JSON text of {"type": type, "data": data}; an undefined
    // data leaves "data" out.
    static QCefEvent pageMessage(const QString &type, const QJsonValue &data,
                                 QJsonDocument::JsonFormat format = QJsonDocument::Compact);

    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    // Every query goes to the command bridge and is answered on this page.
    void onQCefQueryRequest(const QCefQuery &query) override;

private:
    LoadingStatus m_whileLoading;
    int m_loadStatusCode = 403;
};
