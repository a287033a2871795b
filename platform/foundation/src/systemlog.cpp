#include "systemlog.h"

#include "appproperties.h"
#include "logfilesink.h"
#include "loglinetime.h"
#include "logpipeline.h"
#include "path.h"
#include "secretmatcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>

#include <atomic>
#include <string>

namespace {

struct LogState
{
    QMutex mutex; // InitLog and shutdown; the handler reads the atomics only
    std::atomic<int> sink{-1};
    std::atomic<QtMessageHandler> previous{nullptr};
    LogFileSink *file = nullptr; // registered under `sink`
    QString folder;
    bool installed = false;
};

// The text of the message being written by writeMasked on this thread: masked once
// already, so the handler does not scan it again.
thread_local const QChar *t_maskedText = nullptr;

LogState &state()
{
    static LogState *s = new LogState; // the handler may run during exit
    return *s;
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

// UTF-16 to UTF-8 into a buffer the thread keeps: a line costs no allocation.
void appendUtf8(std::string &out, const QString &text)
{
    const ushort *p = text.utf16();
    const int n = text.size();
    out.reserve(out.size() + size_t(n));
    for (int i = 0; i < n; ++i) {
        uint c = p[i];
        if (c < 0x80) {
            // A run of ASCII, most of a line, goes in one append.
            const size_t at = out.size();
            int end = i + 1;
            while (end < n && p[end] < 0x80)
                ++end;
            out.resize(at + size_t(end - i));
            char *dst = &out[at];
            for (int k = i; k < end; ++k)
                *dst++ = char(p[k]);
            i = end - 1;
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
}

// "yyyy-MM-dd HH:mm:ss.zzz [level] "
void appendHead(std::string &out, QtMsgType type)
{
    LogLineTime::appendLocalMilliseconds(out);
    out += " [";
    out += levelName(type);
    out += "] ";
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogState &s = state();
    const int sink = s.sink.load(std::memory_order_acquire);
    if (sink < 0) {
        if (const QtMessageHandler previous = s.previous.load(std::memory_order_acquire))
            previous(type, context, SecretMatcher::redact(message));
        return;
    }
    thread_local std::string head;
    thread_local std::string text;
    thread_local std::string tail;
    head.clear();
    text.clear();
    tail.clear();
    appendHead(head, type);
    appendUtf8(text, message);
    if (context.file && context.line > 0) {
        tail += " (";
        tail += QFileInfo(QString::fromUtf8(context.file)).fileName().toStdString();
        tail += ':';
        tail += std::to_string(context.line);
        tail += ')';
    }
    tail += '\n';
    LogPipeline &pipeline = LogPipeline::instance();
    const bool masked = t_maskedText && t_maskedText == message.constData();
    pipeline.post(sink, head, text, tail, masked ? LogPipeline::Redaction::None : LogPipeline::Redaction::Mask);
    if (type == QtFatalMsg)
        pipeline.flush(); // the process aborts next
}

void closeSink(LogState &s)
{
    const int sink = s.sink.exchange(-1);
    if (sink >= 0)
        LogPipeline::instance().removeSink(sink);
    delete s.file;
    s.file = nullptr;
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
        s.previous.store(qInstallMessageHandler(messageHandler));
        s.installed = true;
    }
    if (s.file && s.folder == folder)
        return true;

    closeSink(s);
    s.folder = folder;
    if (!QDir().mkpath(folder))
        return false;

    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Tamsodesk");
    // A run that was killed while it wrote may have left its file ending inside a line.
    LogFileSink::repairTornFiles(folder, name + QStringLiteral("_*.log"));
    const QString stem = folder + QLatin1Char('/') + name + QLatin1Char('_')
        + QString::number(QDateTime::currentSecsSinceEpoch());
    QString path = stem + QStringLiteral(".log");
    // Two runs started within the same second each keep their own file.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".log");

    auto *file = LogFileSink::open(path);
    if (!file)
        return false;
    const int sink = LogPipeline::instance().addSink(file);
    if (sink < 0) {
        delete file;
        return false;
    }
    s.file = file;
    s.sink.store(sink, std::memory_order_release);

    AppProperties::logFileNamePath.set(path);
    AppProperties::logFile.set(path);
    return true;
}

void SystemLog::shutdown()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.installed) {
        qInstallMessageHandler(s.previous.exchange(nullptr));
        s.installed = false;
    }
    closeSink(s);
    s.folder.clear();
}

void SystemLog::writeMasked(QtMsgType type, const char *category, const QString &maskedText)
{
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    t_maskedText = maskedText.constData();
    qt_message_output(type, context, maskedText);
    t_maskedText = nullptr;
}

void SystemLog::flush()
{
    LogPipeline::instance().flush();
}

QString SystemLog::logFilePath() const
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.file ? s.file->path() : QString();
}

bool SystemLog::setLevel(const QString &level)
{
    static const char *const kLevels[] = {"debug", "info", "warning", "critical"};
    int lowest = -1;
    for (int i = 0; i < 4; ++i) {
        if (level.compare(QLatin1String(kLevels[i]), Qt::CaseInsensitive) == 0)
            lowest = i;
    }
    if (lowest < 0)
        return false;
    // The product's categories and Qt's default one; the rules in QT_LOGGING_RULES
    // come last, so a developer's rule still wins.
    QString rules;
    for (int i = 0; i < 4; ++i) {
        const QString enabled = i >= lowest ? QStringLiteral("true") : QStringLiteral("false");
        rules += QStringLiteral("tamso.*.%1=%2\ndefault.%1=%2\n").arg(QLatin1String(kLevels[i]), enabled);
    }
    const QByteArray fromEnvironment = qgetenv("QT_LOGGING_RULES");
    if (!fromEnvironment.isEmpty())
        rules += QString::fromLocal8Bit(fromEnvironment).replace(QLatin1Char(';'), QLatin1Char('\n'));
    QLoggingCategory::setFilterRules(rules);
    return true;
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
