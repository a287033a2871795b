/*
 * Routes Qt's log messages into a log file in the chosen folder, with secrets masked. InitLog
 * installs messageHandler, opens the file and registers it with LogPipeline; from then on the
 * handler builds each line in per-thread buffers and posts it under the sink's number. While no
 * sink is open, messages go on, redacted, to the handler that was installed before. InitLog and
 * shutdown change the shared LogState under its mutex, while the handler and logAtCrash read its
 * atomics without locking. logAtCrash builds its line on the stack and bypasses Qt's logging, for
 * use after a fatal signal.
 */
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
#include <ctime>
#include <string>

#include <unistd.h>

namespace {

// The mutex guards file, folder and installed. A sink of -1 means that no file takes messages, the
// state before InitLog succeeds and after closeSink.
struct LogState
{
    QMutex mutex; // InitLog and shutdown; the handler reads the atomics only
    std::atomic<int> sink{-1};
    std::atomic<QtMessageHandler> previous{nullptr};
    LogFileSink *file = nullptr; // registered under `sink`
    // Local time's distance from UTC when the file opened: a fatal signal's line
    // cannot ask the time zone.
    std::atomic<long> utcOffsetSeconds{0};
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

// Made as the library loads: a fatal signal's line must not be the first to ask.
LogState &g_stateAtLoad = state();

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
    // Each UTF-16 unit gives at least one byte, so this is the least the text needs; text beyond
    // ASCII may still make the string grow.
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
            // A pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, written below as F0 9F 98 80. The ++i consumes the second half.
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
    // No lock here: InitLog and shutdown hold the mutex while they call other code, and a message
    // logged from there on the same thread would otherwise wait for itself.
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
    // Compares addresses, not contents: only the very string writeMasked passed on skips the
    // masking. Another message logged on this thread in the meantime has its own data and is still
    // masked.
    const bool masked = t_maskedText && t_maskedText == message.constData();
    pipeline.post(sink, head, text, tail, masked ? LogPipeline::Redaction::None : LogPipeline::Redaction::Mask);
    if (type == QtFatalMsg)
        pipeline.flush(); // the process aborts next
}

// "yyyy-MM-dd HH:mm:ss.zzz" of seconds and milliseconds since the epoch in the
// given zone, with arithmetic only (days to a civil date).
char *appendCrashTime(char *out, long long seconds, int milliseconds, long utcOffset)
{
    seconds += utcOffset;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates toward zero, so a time before the epoch needs a step back: -1 second
    // gives day 0 and rest -1, corrected to day -1 and rest 86399, which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts days from 1 March of year 0, so that a leap day falls at the end of a year. Day 0 of
    // the epoch becomes 719468: era 4, day of era 135080, year of era 369, day of year 306, mp 10,
    // hence 1 January, and 369 + 1600 + 1 = 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year; the line below adds that 1.
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Fills the digits from the right and pads with zeros: 7 in width 3 becomes 007.
    auto put = [&out](long long value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        out += width;
    };
    put(year, 4);
    *out++ = '-';
    put(month, 2);
    *out++ = '-';
    put(day, 2);
    *out++ = ' ';
    put(rest / 3600, 2);
    *out++ = ':';
    put(rest / 60 % 60, 2);
    *out++ = ':';
    put(rest % 60, 2);
    *out++ = '.';
    put(milliseconds, 3);
    return out;
}

// The caller holds the mutex. Calling it with nothing open does no harm, which lets InitLog and
// shutdown call it unconditionally.
void closeSink(LogState &s)
{
    // The number is withdrawn first, so that new messages turn to the previous handler, then the
    // pipeline gives up the sink, and only then is the file object deleted.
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
    // Installed once until shutdown. A second installation would return messageHandler itself as
    // the previous handler, and with no sink open it would call itself without end.
    if (!s.installed) {
        s.previous.store(qInstallMessageHandler(messageHandler));
        s.installed = true;
    }
    // A repeated call for the same folder keeps the open file; another folder closes it and starts
    // a new one.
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
    // For a name "app" started at second 1700000000 the file is app_1700000000.log, and if that
    // exists app_1700000000_1.log, then _2 and so on.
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
        // Without a sink number the file is not recorded in LogState, so closeSink would not
        // delete it; it has to go here.
        delete file;
        return false;
    }
    s.file = file;
    std::tm local{};
    const time_t now = ::time(nullptr);
    // If the local time cannot be had, the offset keeps its earlier value, at first 0, which is
    // UTC.
    if (localtime_r(&now, &local))
        s.utcOffsetSeconds.store(local.tm_gmtoff, std::memory_order_release);
    // From this store on the handler posts to the file, so it comes after everything that can
    // fail.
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
        // The earlier handler goes back before the sink closes, so new messages no longer enter
        // messageHandler while the file is taken down.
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

// Empty while no file is open.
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
    // An unknown name, "fatal" included, leaves the current rules untouched.
    if (lowest < 0)
        return false;
    // The product's categories and Qt's default one; the rules in QT_LOGGING_RULES
    // come last, so a developer's rule still wins.
    QString rules;
    // For "warning" lowest is 2, so debug and info are set to false, warning and critical to true.
    // Levels above the chosen one are written out too, to make them explicit.
    for (int i = 0; i < 4; ++i) {
        const QString enabled = i >= lowest ? QStringLiteral("true") : QStringLiteral("false");
        rules += QStringLiteral("tamso.*.%1=%2\ndefault.%1=%2\n").arg(QLatin1String(kLevels[i]), enabled);
    }
    const QByteArray fromEnvironment = qgetenv("QT_LOGGING_RULES");
    // The environment variable separates its rules with semicolons, setFilterRules expects one
    // rule on each line.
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

// Uses a stack buffer and plain copying instead of QString or a lock, which a thread stopped by a
// signal might already hold. The text must end with a zero byte.
void SystemLog::logAtCrash(const char *text)
{
    LogState &s = state();
    char line[4096];
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char *p = appendCrashTime(line, now.tv_sec, int(now.tv_nsec / 1000000),
                              s.utcOffsetSeconds.load(std::memory_order_acquire));
    const char level[] = " [debug] ";
    // The time takes 23 bytes and the level 9, which leaves 4063 for the text; anything longer is
    // cut, and the newline still fits.
    char *const end = line + sizeof line - 1; // room for the newline
    for (const char *q = level; *q && p < end; ++q)
        *p++ = *q;
    for (const char *q = text; *q && p < end; ++q)
        *p++ = *q;
    *p++ = '\n';
    const int sink = s.sink.load(std::memory_order_acquire);
    if (sink >= 0) {
        LogPipeline::postAtCrash(sink, line, size_t(p - line));
        return;
    }
    // A write may take only part of the line, so the rest is offered again until it is done or a
    // write gives nothing.
    for (const char *q = line; q < p;) {
        const ssize_t n = ::write(STDERR_FILENO, q, size_t(p - q));
        if (n <= 0)
            break;
        q += n;
    }
}
