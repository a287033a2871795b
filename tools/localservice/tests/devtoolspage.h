#pragma once
// A page of a running client, driven through the browser engine's
// remote-debugging protocol (the client runs with QTWEBENGINE_REMOTE_DEBUGGING):
// the page is found by a part of its address in the list at /json, and script
// runs in it with Runtime.evaluate, a promise's value awaited.

#include <QJsonValue>
#include <QString>

#include <memory>

class QWebSocket;

class DevToolsPage
{
public:
    explicit DevToolsPage(quint16 port);
    ~DevToolsPage();

    // The address of the first page whose address contains `part`; empty
    // while there is none (or the client does not answer yet).
    QString findPage(const QString &part);
    // Connects to the page whose address contains `part`.
    bool attach(const QString &part, QString *error);
    // The value of the expression (a promise's result), or an undefined value
    // with the error text set.
    QJsonValue evaluate(const QString &expression, QString *error, int timeoutMs = 20000);

private:
    quint16 m_port;
    std::unique_ptr<QWebSocket> m_socket;
    int m_nextId = 1;
};
