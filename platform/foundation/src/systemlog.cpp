#include "systemlog.h"

#include "path.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>

namespace {

// Key names whose values are secrets (matched case-insensitively, as a whole key).
const char kSecretKey[] =
    "(?:[A-Za-z0-9_]*(?:token|secret|usersig|privatemapkey|password|passwd)(?:sec)?"
    "|lgtk|sig|sign|signature|authorization)";

struct LogState
{
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QString folder;
    QtMessageHandler previous = nullptr;
    bool installed = false;

    QMutex secretsMutex;
    QSet<QString> secrets;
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

QString maskRegistered(QString text)
{
    LogState &s = state();
    QMutexLocker lock(&s.secretsMutex);
    for (const QString &secret : qAsConst(s.secrets)) {
        text.replace(secret, QLatin1String(SystemLog::kMask));
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            text.replace(encoded, QLatin1String(SystemLog::kMask));
    }
    return text;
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

    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->setProperty("logFileNamePath", path);
        app->setProperty("logFile", path);
    }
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
    if (value.size() < 4)
        return;
    LogState &s = state();
    QMutexLocker lock(&s.secretsMutex);
    s.secrets.insert(value);
}

void SystemLog::unregisterSecret(const QString &value)
{
    LogState &s = state();
    QMutexLocker lock(&s.secretsMutex);
    s.secrets.remove(value);
}

QString SystemLog::redact(const QString &text)
{
    const QString key = QLatin1String(kSecretKey);
    const auto options = QRegularExpression::CaseInsensitiveOption;
    // "key":"value" and "key": 123
    static const QRegularExpression jsonString(
        QStringLiteral("(\"%1\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"").arg(key), options);
    static const QRegularExpression jsonBare(
        QStringLiteral("(\"%1\"\\s*:\\s*)(?![\\s\"])[^,}\\]\\s]+").arg(key), options);
    // JSON carried inside a JSON string: \"key\":\"value\"
    static const QRegularExpression jsonEscaped(
        QStringLiteral("(\\\\+\"%1\\\\+\"\\s*:\\s*\\\\+\").*?(\\\\+\")").arg(key), options);
    // key=value (query strings, forms) and key: value / key = value
    static const QRegularExpression assignment(
        QStringLiteral("(?<![A-Za-z0-9_\"\\\\])(%1\\s*[:=]\\s*)(?![\\s\"'\\\\])[^\\s&,;\"'}\\]]+").arg(key),
        options);
    static const QRegularExpression bearer(QStringLiteral("(bearer\\s+)[A-Za-z0-9._~+/=-]+"), options);

    QString out = maskRegistered(text);
    const QString mask = QLatin1String(kMask);
    out.replace(jsonString, QStringLiteral("\\1\"") + mask + QStringLiteral("\""));
    out.replace(jsonEscaped, QStringLiteral("\\1") + mask + QStringLiteral("\\2"));
    out.replace(jsonBare, QStringLiteral("\\1") + mask);
    out.replace(bearer, QStringLiteral("\\1") + mask);
    out.replace(assignment, QStringLiteral("\\1") + mask);
    return out;
}
