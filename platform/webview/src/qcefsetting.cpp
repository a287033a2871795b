/*
 * Keeps the browser layer's process-wide settings in one static object that the static getters and
 * setters share. Most setters just store a value, so it counts from the next time someone reads
 * it; the log path is also passed on to QCefLog at once.
 */
#include "qcefsetting.h"

#include "qceflog.h"
#include "qcefsettingprivate.h"

namespace {
struct Settings
{
    QString userAgent;
    QString cachePath;
    QString logfile;
    QString stagingPath;
    bool statusProbe = true;
    std::function<void(const char *)> moveHook;
};

// Built on the first call, so settings can be used even while other static objects are being
// initialized.
Settings &settings()
{
    static Settings s;
    return s;
}
} // namespace

void QCefSetting::setUserAgent(const QString &userAgent) { settings().userAgent = userAgent; }
QString QCefSetting::userAgent() { return settings().userAgent; }
void QCefSetting::setCachePath(const QString &path) { settings().cachePath = path; }
QString QCefSetting::cachePath() { return settings().cachePath; }
void QCefSetting::setLogfile(const QString &path)
{
    settings().logfile = path;
    QCefLog::setPath(path);
}
QString QCefSetting::logfile() { return settings().logfile; }
void QCefSetting::setDownloadStagingPath(const QString &path) { settings().stagingPath = path; }
QString QCefSetting::downloadStagingPath() { return settings().stagingPath; }
void QCefSetting::setHttpStatusProbeEnabled(bool enabled) { settings().statusProbe = enabled; }
bool QCefSetting::httpStatusProbeEnabled() { return settings().statusProbe; }
void QCefSetting::setDownloadMoveHookForTest(std::function<void(const char *)> hook)
{
    settings().moveHook = std::move(hook);
}
// Does nothing while no hook is set; an empty function passed to the setter turns the hook off
// again.
void qcefDownloadMoveStep(const char *step)
{
    if (settings().moveHook)
        settings().moveHook(step);
}
