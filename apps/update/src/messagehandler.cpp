#include "messagehandler.h"

#include "producttree.h"
#include "secretmatcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace updater {

namespace {

QString levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("debug:");
    case QtWarningMsg: return QStringLiteral("warning:");
    case QtCriticalMsg: return QStringLiteral("critical:");
    case QtFatalMsg: return QStringLiteral("fatal:");
    default: return QString();
    }
}

QString logFilePath()
{
    QCoreApplication *app = QCoreApplication::instance();
    QString path = app->property("logFileNamePath").toString();
    if (!path.isEmpty())
        return path;
    const QString folder = ProductTree::updaterDir() + QStringLiteral("/log");
    QDir().mkpath(folder);
    path = folder + QStringLiteral("/update_") + QString::number(QDateTime::currentSecsSinceEpoch())
           + QStringLiteral(".log");
    app->setProperty("logFileNamePath", path);
    return path;
}

} // namespace

QString MessageHandler::formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString source = QStringLiteral("File:(%1) Line:(%2)")
                               .arg(QFileInfo(QString::fromUtf8(context.file)).fileName())
                               .arg(context.line);
    const QString time = QStringLiteral("(%1)").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    return QStringLiteral("%1 %2 %3 %4").arg(levelWord(type), source, time, message);
}

QStringList MessageHandler::loggableArguments(const QStringList &arguments)
{
    QStringList shown;
    shown.reserve(arguments.size());
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        const bool address = !url.scheme().isEmpty() && !url.host().isEmpty();
        shown << (address ? url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment) : argument);
    }
    return shown;
}

void MessageHandler::outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Any thread may log (the network's and the system bus's threads do). The handler
    // stays installed: swapping it out while one thread writes would let another
    // thread's swap put it back wrong, and every later line would miss the file.
    thread_local bool writing = false;
    const QString message = SecretMatcher::redact(text);
    if (writing) {
        // Logged while this thread writes a line (a file warning): Qt's output only.
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
        return;
    }
    writing = true;
    // A fatal message ends the process once this returns, so it reaches the file first.
    if (type != QtDebugMsg && type != QtFatalMsg)
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);

    if (QCoreApplication::instance()) {
        static QBasicMutex fileMutex;
        QMutexLocker lock(&fileMutex);
        const QString path = logFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFileInfo existing(path);
        if (existing.exists() && existing.size() > kMaxLogBytes)
            QFile::remove(path);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            QTextStream stream(&file);
            stream.setCodec("UTF-8");
            stream << formatLine(type, context, message) << '\n';
        }
    }
    if (type == QtFatalMsg)
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
    writing = false;
}

} // namespace updater
