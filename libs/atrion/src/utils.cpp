/*
 * Reports the application's start and end to the Sensors analytics SDK and offers helpers for ids
 * and text. Events enter through SensorsEvent(): the start sets up the SDK and stores the start
 * time, and the end turns that time into a duration and shuts the SDK down. The start must
 * therefore come first.
 */
#include "utils.h"

#include "analyticssdk.h"
#include "appproperties.h"
#include "atrionlogging.h"
#include "configuremanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QMutex>
#include <QRandomGenerator>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <cstdio>
#include <cstdlib>

namespace {

const char kStagingFile[] = "./staging_file";
constexpr int kMaxStagingRecords = 100;

void logSendResult(bool sent)
{
    qCDebug(lcAtrion) << "Sensors send result: " << (sent ? "true" : "false");
}

} // namespace

std::string Utils::serverUrl()
{
    // Environment 0 (or none) reports to the test project.
    const int environment = AppProperties::environment.get();
    const QString project = environment == 0 ? QStringLiteral("default") : QStringLiteral("vorlin");
    // Trailing slashes are cut so the path joins cleanly: host "h//" in environment 0 gives
    // "h/sa?project=default". Without a host the whole address is empty.
    QString host = ConfigureManager::Instance().getConfigJson()->config().value(QStringLiteral("analyticsServer")).toString();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty())
        return std::string();
    return (host + QStringLiteral("/sa?project=") + project).toStdString();
}

void Utils::SensorsInit()
{
    sensors_analytics::Sdk::Init(kStagingFile, serverUrl(), AppProperties::deviceId.get().toStdString(), false,
                                 kMaxStagingRecords);
    sensors_analytics::Sdk::EnableLog(true);
}

void Utils::SensorsGlobalProperty()
{
    // Super properties are attached to events tracked after this call, so SensorsEvent() registers
    // them before it tracks AppStart.
    sensors_analytics::PropertiesNode properties;
    properties.SetString("app_name", "Tamso");
    properties.SetString("platform", "PC");
    properties.SetString("userId", AppProperties::userId.get().toStdString());
    // The student's mobile number stays with the maker: analytics is a third party.
    properties.SetString("version", QCoreApplication::applicationVersion().toStdString());
    sensors_analytics::Sdk::RegisterSuperProperties(properties);
}

void Utils::flushOnWorker()
{
    QSemaphore done;
    bool sent = false;
    QEventLoop loop;
    const bool onGuiThread = qApp && QThread::currentThread() == qApp->thread();
    // The task captures this function's locals by reference, so the function may not return before
    // the task has released the semaphore. If the task ends just before loop.exec(), its queued
    // quit is still delivered and ends the loop.
    QThreadPool::globalInstance()->start(QRunnable::create([&] {
        sent = sensors_analytics::Sdk::Flush();
        if (onGuiThread)
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        done.release(); // last touch of the caller's objects
    }));
    // The caller waits for the task; on the GUI thread it keeps painting and
    // serving timers meanwhile instead of freezing for the whole request.
    if (onGuiThread && done.available() == 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop can quit before the task reaches release(); this wait closes that gap and makes
    // sent ready to read.
    done.acquire();
    logSendResult(sent);
}

void Utils::SensorsEvent(int type)
{
    switch (type) {
    case AppStart:
        SensorsInit();
        SensorsGlobalProperty();
        AppProperties::startTime.set(QDateTime::currentDateTime());
        sensors_analytics::Sdk::Track("AppStart", sensors_analytics::PropertiesNode());
        flushOnWorker();
        break;
    case AppEnd: {
        const QDateTime start = AppProperties::startTime.get();
        // Without a stored start, or with a clock set back since, the duration is 0 and never
        // negative.
        const qint64 seconds = start.isValid() ? qMax<qint64>(0, start.secsTo(QDateTime::currentDateTime())) : 0;
        sensors_analytics::PropertiesNode properties;
        properties.SetNumber("event_duration", int64_t(seconds));
        sensors_analytics::Sdk::Track("AppEnd", properties);
        // Flushed directly on the calling thread, without the event loop of flushOnWorker(), and
        // finished before Shutdown().
        logSendResult(sensors_analytics::Sdk::Flush());
        sensors_analytics::Sdk::Shutdown();
        break;
    }
    // Other types track nothing here; they only send what is already staged.
    default:
        flushOnWorker();
        break;
    }
}

std::string Utils::GenerateId()
{
    // A generator of its own, seeded once from the system's entropy: the
    // process's rand() stays untouched, and no two calls share a seed.
    static QMutex mutex;
    static QRandomGenerator generator = QRandomGenerator::securelySeeded();
    int r[8];
    {
        // A QRandomGenerator object is not thread-safe, so the draws are locked.
        QMutexLocker lock(&mutex);
        for (int &value : r)
            value = int(generator.bounded(quint32(RAND_MAX) + 1)); // rand()'s range
    }
    const int r1 = r[0], r2 = r[1], r3 = r[2], r4 = r[3], r5 = r[4], r6 = r[5], r7 = r[6], r8 = r[7];
    char buffer[80];
    // The masks shape the third and fourth groups: r5 = 0x12345 gives 4345, and r4 = 0x4000 leaves
    // 1 and gives 8001. %x does not pad, so the id's length varies; the longest has 60 characters
    // and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%x%x-%x-%x-%x-%x%x%x", unsigned(r8), unsigned(r7), unsigned(r6),
                  unsigned((r5 & 0xfff) | 0x4000), unsigned((r4 % 0x3fff) + 0x8000), unsigned(r3), unsigned(r2),
                  unsigned(r1));
    return std::string(buffer);
}

std::string Utils::toUtf8(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    // fromStdWString() allows for the platform's wchar_t size, UTF-16 on Windows and UCS-4
    // elsewhere.
    return QString::fromStdWString(text).toUtf8().toStdString();
}
