#pragma once
// The test's side of the client's test hook (TAMSO_TEST_HOOK): one JSON object
// per line to the client's local socket, each answered by its id.

#include <QJsonObject>
#include <QLocalSocket>
#include <QString>

class ClientHookDriver
{
public:
    // Connects to the client's socket; false while the client is not listening yet.
    bool connectTo(const QString &path);

    // The client's answer to {"op": op, ...arguments}; {"ok": false, "error"}
    // when none came within timeoutMs.
    QJsonObject request(const QString &op, QJsonObject arguments = QJsonObject(), int timeoutMs = 20000);

    // Answers once a widget of the class is visible (or none is).
    bool await(const QString &className, bool visible = true, int timeoutMs = 60000, QString *error = nullptr);
    bool click(const QString &className, const QString &button, QString *error = nullptr);

    // Grabs the visible widget of the class into the PNG file; the hook's answer
    // (with the widget's video areas), or {} when no picture came or the file
    // could not be written.
    QJsonObject grab(const QString &className, const QString &file);

private:
    QLocalSocket m_socket;
    qint64 m_nextId = 1;
    QByteArray m_buffer;
};
