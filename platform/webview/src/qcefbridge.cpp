#include "qcefbridge.h"

#include <utility>

QCefBridge::QCefBridge(QueryHandler onQuery, MethodHandler onMethod, QObject *parent)
    : QObject(parent)
    , m_onQuery(std::move(onQuery))
    , m_onMethod(std::move(onMethod))
{
}

QVariant QCefBridge::query(const QString &key, const QString &request)
{
    return m_onQuery ? m_onQuery(key, request) : QVariant();
}

void QCefBridge::invokeMethod(const QString &method, const QVariantList &arguments)
{
    if (m_onMethod)
        m_onMethod(method, arguments);
}
