#pragma once

#include "core_export.h"

#include "cefdownloadhandler.h"
#include "downloadtaskinfo.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// Course-resource downloads of the main web view. The browser announces a
// download and the handler holds it until the page starts it with the
// task's details (APP.DownloadControl); then the file goes to its place in
// the student's cache folder and gets its row in "datacache". Every change
// is reported through sigDownloadInfo.
//
// The task tables are touched only on the GUI thread: browser hooks that
// arrive elsewhere are handed over first.
class CORE_EXPORT MyCefDownloadHandler : public QObject, public CefDownloadHandler
{
    Q_OBJECT
public:
    enum FileType { FileVideo = 1, FileHandout = 2 };
    enum ControlType { ControlCancel = 0, ControlStart = 1, ControlPause = 2, ControlResume = 3 };

    // A pause is reported this long after it was passed on; a resume counts
    // as stalled when no progress came between the first and second interval.
    static constexpr int kPauseReportDelayMs = 500;
    static constexpr int kResumeCheckFirstMs = 500;
    static constexpr int kResumeCheckSecondMs = 1000;
    // Test hook: multiplies the three intervals (1.0 restores them).
    static void setTimeScaleForTest(double scale);

    explicit MyCefDownloadHandler(QObject *parent = nullptr);
    ~MyCefDownloadHandler() override;

    void OnBeforeDownload(QCefView *browser, const CefDownloadItem &downloadItem,
                          const QString &suggestedName,
                          std::shared_ptr<CefBeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(QCefView *browser, const CefDownloadItem &downloadItem,
                           std::shared_ptr<CefDownloadItemCallback> callback) override;

    bool hasTask(int taskId) const { return m_taskInfo.contains(taskId); }
    DownloadTaskInfo taskInfo(int taskId) const { return m_taskInfo.value(taskId); }

signals:
    // Declared for byte reports; the reports all go through sigDownloadInfo.
    void sigDownloadReceiveBytes(int taskId, DownLoadState state, unsigned int bytes = 0);
    void sigDownloadInfo(int taskId, DownLoadState state, const QString &info);

public slots:
    void slotBeginDownload(int taskId, int fileType, const QString &taskData);
    void slotControlDownload(int taskId, int controlType, int fileType = 0,
                             const QString &taskData = QString());

private:
    void announce(const CefDownloadItem &item, const QString &suggestedName,
                  std::shared_ptr<CefBeforeDownloadCallback> callback);
    void update(const CefDownloadItem &item, std::shared_ptr<CefDownloadItemCallback> callback);
    void reportFailed(int taskId, const QString &message);
    // The file's path, or false with the failure text.
    bool prepareFile(int taskId, int fileType, QString &filePath, QString &error);
    void markComplete(int taskId);
    void armResumeCheck(int taskId);

    QMap<int, DownloadTaskInfo> m_taskInfo;
    QMap<int, QJsonObject> m_taskData;
    QMap<int, std::shared_ptr<CefBeforeDownloadCallback>> m_startCallbacks;
    QMap<int, std::shared_ptr<CefDownloadItemCallback>> m_controlCallbacks;
    QMap<int, bool> m_progressFlags;
    // Canceled tasks report no stall; interrupted ones report theirs once.
    QSet<int> m_canceled;
    QSet<int> m_interrupted;
};
