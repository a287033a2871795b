#pragma once

// Crash reporting: after install() a fatal signal writes a report folder
// (properties, the attached files as they were at the crash) and the next
// install() uploads every pending report to the configured address.

#include "crashrpt_export.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace crashrpt {

// Install flags.
enum : quint32 {
    HandleAllSignals = 0x1FFF, // every fatal signal the reporter can catch
    RawUpload = 0x2000,        // files go up as raw bytes instead of Base64
};

// File flags.
enum : quint32 {
    CopyAtCrash = 1, // copy the file into the report when the crash happens
};

// Results: 0 is success.
enum Result : int {
    Ok = 0,
    NotInstalled = 1,
    AlreadyInstalled = 2,
    InvalidArgument = 3,
    FileMissing = 4,
    CannotCreateFolder = 5,
    CannotInstallHandler = 6,
};

struct InstallInfo
{
    QString appName;
    QString appVersion;
    QUrl uploadUrl;        // where pending reports go; empty: they stay on disk
    quint32 flags = HandleAllSignals;
    QString reportFolder;  // empty: defaultReportFolder()
};

CRASHRPT_EXPORT QString defaultReportFolder();

CRASHRPT_EXPORT int install(const InstallInfo &info);
CRASHRPT_EXPORT int addFile(const QString &path, const QString &destinationName, const QString &description,
                            quint32 flags);
CRASHRPT_EXPORT int addProperty(const QString &name, const QString &value);
CRASHRPT_EXPORT int uninstall();
CRASHRPT_EXPORT bool isInstalled();
CRASHRPT_EXPORT QString lastErrorMessage();

// Report folders written by earlier crashes and not yet uploaded.
CRASHRPT_EXPORT QStringList pendingReports(const QString &reportFolder);

// Uploads pending reports one by one; a report is removed once the server
// took it (HTTP 2xx) and kept for the next start otherwise.
class CRASHRPT_EXPORT ReportUploader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kUploadTimeoutMs = 60000;

    ReportUploader(const QString &reportFolder, const QUrl &url, bool rawUpload, QObject *parent = nullptr);
    void start();
    bool isFinished() const { return m_finished; }

signals:
    void reportUploaded(const QString &reportPath);
    void reportFailed(const QString &reportPath, const QString &error);
    void finished(int sent, int failed);

private:
    void uploadNext();
    void onReplyFinished(QNetworkReply *reply, const QString &reportPath);

    QString m_folder;
    QUrl m_url;
    bool m_raw = true;
    QStringList m_queue;
    QNetworkAccessManager *m_network = nullptr;
    int m_sent = 0;
    int m_failed = 0;
    bool m_finished = false;
};

// The uploader that the last install() started, null when there was nothing
// to send or no address. Lives until uninstall().
CRASHRPT_EXPORT ReportUploader *currentUploader();

} // namespace crashrpt
