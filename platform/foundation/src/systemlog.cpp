#include "systemlog.h"

#include "appproperties.h"
#include "path.h"
#include "secretmatcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <memory>

namespace {

struct LogState
{
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QString folder;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogState &state()
{
    static LogState s;
    return s;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "debug";
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString masked = SystemLog::redact(message);
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.file || !s.file->isOpen()) {
        const QtMessageHandler previous = s.previous;
        lock.unlock();
        if (previous)
            previous(type, context, masked);
        return;
    }
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral(" [") + QLatin1String(levelName(type)) + QStringLiteral("] ") + masked;
    if (context.file && context.line > 0)
        line += QStringLiteral(" (%1:%2)").arg(QFileInfo(QString::fromUtf8(context.file)).fileName())
                    .arg(context.line);
    line += QLatin1Char('\n');
    s.file->write(line.toUtf8());
    s.file->flush();
}

} // namespace

SystemLog &SystemLog::Instance()
{
    static SystemLog instance;
    return instance;
}

SystemLog *SystemLog::getInstance()
{
    return &Instance();
}

bool SystemLog::InitLog()
{
    return InitLog(PATH::Instance().logDir());
}

bool SystemLog::InitLog(const QString &folder)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.installed) {
        s.previous = qInstallMessageHandler(messageHandler);
        s.installed = true;
    }
    if (s.file && s.file->isOpen() && s.folder == folder)
        return true;

    s.file.reset();
    s.folder = folder;
    if (!QDir().mkpath(folder))
        return false;

    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Tamsodesk");
    const QString stem = folder + QLatin1Char('/') + name + QLatin1Char('_')
        + QString::number(QDateTime::currentSecsSinceEpoch());
    QString path = stem + QStringLiteral(".log");
    // Two runs started within the same second each keep their own file.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".log");

    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    s.file = std::move(file);

    AppProperties::logFileNamePath.set(path);
    AppProperties::logFile.set(path);
    return true;
}

void SystemLog::shutdown()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.previous = nullptr;
        s.installed = false;
    }
    s.file.reset();
    s.folder.clear();
}

QString SystemLog::logFilePath() const
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.file ? s.file->fileName() : QString();
}

void SystemLog::registerSecret(const QString &value)
{
    SecretMatcher::registerSecret(value);
}

void SystemLog::unregisterSecret(const QString &value)
{
    SecretMatcher::unregisterSecret(value);
}

QString SystemLog::redact(const QString &text)
{
    return SecretMatcher::redact(text);
}
