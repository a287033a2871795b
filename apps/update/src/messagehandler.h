#pragma once

// The updater's log: every message becomes one line in log/update_<seconds>.log
// of the updater's folder (one file per run, its path in the application
// property "logFileNamePath"). A file grown past kMaxLogBytes is started anew.

#include <QObject>
#include <QString>

namespace updater {

class MessageHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxLogBytes = 10000000;

    static void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // "<level> File:(<file>) Line:(<line>) (<time>) <message>"
    static QString formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message);
};

} // namespace updater
