/*
 * Turns a page's request text into a query object; text that is not a JSON object yields one with
 * only request and origin set.
 */
#include "webquery.h"

#include <QJsonDocument>
#include <QJsonObject>

WebQuery WebQuery::parse(const QString &request, const QUrl &origin)
{
    WebQuery query;
    query.m_request = request;
    query.m_origin = origin;
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8());
    if (!document.isObject())
        return query;
    const QJsonObject object = document.object();
    query.m_isObject = true;
    query.m_funcName = object.value(QLatin1String("funcName")).toString();
    const auto param = object.constFind(QLatin1String("param"));
    query.m_hasParams = param != object.constEnd();
    // A param that is no array still counts as given, with an empty list.
    if (query.m_hasParams)
        query.m_params = param.value().toArray();
    return query;
}
