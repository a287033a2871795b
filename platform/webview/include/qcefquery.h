#pragma once

#include "webview_export.h"

#include "webquery.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

// One query a page sent with window.QCefQuery({request, onSuccess, onFailure}).
// The view fills in the result with setResponseResult and sends it back with
// QCefView::responseQCefQuery; the page's onSuccess gets the response text,
// onFailure gets (error, response text).
class WEBVIEW_EXPORT QCefQuery
{
public:
    QCefQuery();
    // Built by the view for every query; public so tests can build one.
    // Reads the request text once (see WebQuery).
    QCefQuery(const QString &request, qint64 id, const QUrl &origin = QUrl());

    // The request text exactly as the page sent it (spelled as the callers know it).
    QString reqeust() const;
    QString request() const { return reqeust(); }

    // Unique within the process; the view that received the query answers it.
    qint64 id() const;

    // Address of the page that sent the query, taken by the browser side when
    // the query arrived (the page cannot choose it). Empty for a built query.
    QUrl origin() const;

    // The request as read when the query arrived, with its origin.
    const WebQuery &webQuery() const { return m_query; }

    // const because hooks receive the query by const reference, as callers expect.
    void setResponseResult(bool success, const QString &response, int error = 0) const;

    bool result() const;
    QString response() const;
    int error() const;

private:
    WebQuery m_query;
    qint64 m_id = 0;
    mutable bool m_result = false;
    mutable QString m_response;
    mutable int m_error = 0;
};

Q_DECLARE_METATYPE(QCefQuery)
