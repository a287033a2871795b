/*
 * Carries one page request, parsed by WebQuery, with its id, its origin and the answer to it. The
 * answer fields can be set through a const object, so a handler given a const reference can still
 * fill them in.
 */
#include "qcefquery.h"

QCefQuery::QCefQuery() = default;

QCefQuery::QCefQuery(const QString &request, qint64 id, const QUrl &origin)
    : m_query(WebQuery::parse(request, origin))
    , m_id(id)
{
}

QString QCefQuery::reqeust() const { return m_query.request(); }
qint64 QCefQuery::id() const { return m_id; }
QUrl QCefQuery::origin() const { return m_query.origin(); }

void QCefQuery::setResponseResult(bool success, const QString &response, int error) const
{
    m_result = success;
    m_response = response;
    m_error = error;
}

bool QCefQuery::result() const { return m_result; }
QString QCefQuery::response() const { return m_response; }
int QCefQuery::error() const { return m_error; }
