// A course download as the main web view's download handler sees it: the
// browser announces a file (its address and suggested name come from the
// server), the page starts it with its task data (APP.DownloadControl) and
// pauses, resumes or cancels it while the browser reports progress. The file
// must land inside the student's cache folder, whatever the names say.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "appdatamanager.h"
#include "dbmanager.h"
#include "managerlibs.h"
#include "mycefdownloadhandler.h"
#include "path.h"
#include "sqlitedb.h"
#include "tempappenvironment.h"
#include "userdatautil.h"

#include <QDir>

#include <memory>

namespace {

// The one browser task id: item() and the page's controls both use it, so they meet on the same
// download.
constexpr int kTaskId = 7;

// Records the path of each start instead of downloading; these paths are what the final check
// reads.
struct StartCallback : CefBeforeDownloadCallback
{
    QStringList paths;
    void Continue(const QString &downloadPath, bool) override { paths << downloadPath; }
};

struct ControlCallback : CefDownloadItemCallback
{
    void Cancel() override {}
    void Pause() override {}
    void Resume() override {}
};

enum class Report { Progress, Complete, Canceled, Interrupted };

// Exactly one of the four state flags is set, following report. The address serves as both the
// current and the original one.
CefDownloadItem item(const QString &url, const QString &name, Report report, qint64 total, qint64 received)
{
    CefDownloadItem::Data data;
    data.id = kTaskId;
    data.totalBytes = total;
    data.receivedBytes = received;
    data.url = url;
    data.originalUrl = url;
    data.suggestedFileName = name;
    data.inProgress = report == Report::Progress;
    data.complete = report == Report::Complete;
    data.canceled = report == Report::Canceled;
    data.interrupted = report == Report::Interrupted;
    return CefDownloadItem(data);
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Core);
    qRegisterMetaType<DownLoadState>("DownLoadState");
    MyCefDownloadHandler::setTimeScaleForTest(0.001);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Declared first, so it is destroyed last, after the database has been closed at the end.
    TempAppEnvironment folder;
    FUZZ_CHECK(folder.isValid() && PATH::Instance().InitPath() && DBManager::initDB(), "no application folder");
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    const QString cacheRoot = folder.filePath(QStringLiteral("cache"));
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), cacheRoot);
    AppDataManager::getInstance()->setUserTmId(9001);

    FuzzInput input(data, size);
    const int fileType = input.takeChoice(4);
    // The controls end at the first newline, so byte 10 is never a step; the task data comes last
    // and may itself hold newlines.
    const QByteArray controls = input.takeUntil('\n');
    const QString suggestedName = QString::fromUtf8(input.takeUntil('\n'));
    const QString url = QString::fromUtf8(input.takeUntil('\n'));
    const QString taskData = QString::fromUtf8(input.takeRest());

    {
        // The inner scope ends the handler's life before the database is closed.
        MyCefDownloadHandler handler;
        auto start = std::make_shared<StartCallback>();
        auto control = std::make_shared<ControlCallback>();
        handler.OnBeforeDownload(nullptr, item(url, suggestedName, Report::Progress, 1000, 0), suggestedName, start);
        handler.slotControlDownload(kTaskId, MyCefDownloadHandler::ControlStart, fileType, taskData);

        // Then the browser's reports and the page's controls, in the order the input gives.
        qint64 received = 0;
        for (const char step : controls) {
            // char may be signed: without the cast 0x81 would be -127 with a negative remainder,
            // which falls to default.
            const auto byte = static_cast<uint8_t>(step);
            switch (byte % 8) {
            case 0:
                // A byte of 64 has remainder 0 and adds 64; the sum is not capped, so received can
                // pass the total of 1000.
                received += byte;
                handler.OnDownloadUpdated(nullptr, item(url, suggestedName, Report::Progress, 1000, received), control);
                break;
            case 1:
                handler.OnDownloadUpdated(nullptr, item(url, suggestedName, Report::Complete, 1000, 1000), control);
                break;
            case 2:
                handler.OnDownloadUpdated(nullptr, item(url, suggestedName, Report::Canceled, 1000, received), control);
                break;
            case 3:
                handler.OnDownloadUpdated(nullptr, item(url, suggestedName, Report::Interrupted, 1000, received), control);
                break;
            case 4:
                // Announces the same id again in the middle of the run, now with a total of -1;
                // the shared start callback records into the same list.
                handler.OnBeforeDownload(nullptr, item(url, suggestedName, Report::Progress, -1, 0), suggestedName, start);
                break;
            default:
                // Bits 3 and 4 pick the control, 0 to 3: byte 29 has remainder 5 and gives 29 >> 3
                // & 3 = 3.
                handler.slotControlDownload(kTaskId, byte >> 3 & 3, fileType, taskData);
                break;
            }
        }
        // Runs queued work while the handler still lives and before the paths are read, so that a
        // path recorded late is checked too.
        FuzzApp::settle();

        // cleanPath resolves ".." before the comparison, and the closing slash keeps a sibling
        // such as cache2 from matching the prefix.
        const QString root = QDir::cleanPath(cacheRoot) + QLatin1Char('/');
        for (const QString &path : qAsConst(start->paths))
            FUZZ_CHECK(QDir::cleanPath(QDir::fromNativeSeparators(path)).startsWith(root),
                       "a download goes outside the cache folder");
    }
    ManagerLibs::Instance().getSqliteDB()->close(PATH::Instance().db());
    return 0;
}
