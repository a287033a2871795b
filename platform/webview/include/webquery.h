#pragma once

#include "webview_export.h"

#include <QJsonArray>
#include <QString>
#include <QUrl>

// Exported for the window registry and core's command bridge, which read it.
//
// One web query as native code reads it: the text a page sent,
// {"funcName": name, "param": array}, read once where it enters the browser
// layer, with the origin of the page that sent it. Everything after the
// boundary (the query policy, the log, the dispatcher and its commands)
// reads this value instead of the text.
class WEBVIEW_EXPORT WebQuery
{
public:
    // Not a JSON object: no name, no parameters.
    WebQuery() = default;

    // The one reading of a query's text.
    static WebQuery parse(const QString &request, const QUrl &origin = QUrl());

    // False when the text was not a JSON object.
    bool isObject() const { return m_isObject; }
    // "funcName" when it is a string, else empty.
    const QString &funcName() const { return m_funcName; }
    // "param" when it is an array, else empty.
    const QJsonArray &params() const { return m_params; }
    // The object had a "param" key, whatever its value.
    bool hasParams() const { return m_hasParams; }
    // The text exactly as the page sent it, for commands that relay it whole.
    const QString &request() const { return m_request; }
    // The page that sent it; empty when the query did not come from a page.
    const QUrl &origin() const { return m_origin; }

private:
    QString m_request;
    QUrl m_origin;
    QString m_funcName;
    QJsonArray m_params;
    bool m_isObject = false;
    bool m_hasParams = false;
};
