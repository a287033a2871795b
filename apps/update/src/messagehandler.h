#pragma once

// The updater's log: every message becomes one line in log/update_<seconds>.log
// of the updater's folder (one file per run, its path in the application
// property "logFileNamePath"). A file grown past kMaxLogBytes is started anew.
// Secrets are masked by the same SecretMatcher as the product's logs (its
// objects are linked in: the updater loads no shared library of the product).

#include <QObject>
#include <QString>
#include <QStringList>

namespace updater {

class MessageHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxLogBytes = 10000000;

    static void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // "<level> File:(<file>) Line:(<line>) (<time>) <message>"
    static QString formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // The start arguments as a log line shows them: each address without its user
    // part, query and fragment, where a token can travel.
    static QStringList loggableArguments(const QStringList &arguments);
};

} // namespace updater
