#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

// The one object a page sees over its web channel ("qcefBridge").
class QCefBridge : public QObject
{
    Q_OBJECT

public:
    using QueryHandler = std::function<QVariant(const QString &key, const QString &request)>;
    using MethodHandler = std::function<void(const QString &method, const QVariantList &arguments)>;

    QCefBridge(QueryHandler onQuery, MethodHandler onMethod, QObject *parent = nullptr);

    // Answered at once: the reply map {success, response, error} is the return
    // value; answered later: null now, queryReplied afterwards.
    Q_INVOKABLE QVariant query(const QString &key, const QString &request);
    Q_INVOKABLE void invokeMethod(const QString &method, const QVariantList &arguments);

signals:
    void queryReplied(const QString &key, bool success, const QString &response, int error);

private:
    QueryHandler m_onQuery;
    MethodHandler m_onMethod;
};
