#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

// The one object a page sees over its web channel ("qcefBridge").
//
// A query crosses as one text each way, so the channel carries no more than
// a plain string echo: the page sends "<key> <request>" (a key never holds a
// space); the answer is "<success><error>:<response>", success "1" or "0",
// the error code left out when it is 0. The page reads it with indexOf and
// slice; the response may hold anything, ':' included.
class QCefBridge : public QObject
{
    Q_OBJECT

public:
    // Returns the reply text when the query was answered at once, else an
    // empty text (the answer comes later through reply()).
    using QueryHandler = std::function<QString(const QString &key, const QString &request)>;
    using MethodHandler = std::function<void(const QString &method, const QVariantList &arguments)>;

    QCefBridge(QueryHandler onQuery, MethodHandler onMethod, QObject *parent = nullptr);

    static QString replyText(bool success, const QString &response, int error);
    // Sends a later answer to the page: queryReplied("<key> <reply text>").
    void reply(const QString &key, bool success, const QString &response, int error);

    Q_INVOKABLE QString query(const QString &message);
    Q_INVOKABLE void invokeMethod(const QString &method, const QVariantList &arguments);

signals:
    void queryReplied(const QString &message);

private:
    QueryHandler m_onQuery;
    MethodHandler m_onMethod;
};
