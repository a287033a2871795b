#pragma once

#include "cefdownloadhandler.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QCefView;
class QWebEngineDownloadItem;

// One download of the engine. The engine wants a download accepted when it is
// announced, while the handler chooses the file's place later (or never): so
// the job accepts it at once into a staging file, and moves that file to the
// path the handler continues with. The handler hears nothing between the
// announcement and Continue; a download never continued is canceled when its
// before-download callback is released.
class QCefDownloadJob : public QObject
{
    Q_OBJECT

public:
    QCefDownloadJob(int id, QWebEngineDownloadItem *item, QCefView *view,
                    const QString &stagingDirectory, QObject *parent);
    ~QCefDownloadJob() override;

    int id() const { return m_id; }
    QCefView *view() const { return m_view; }

    // Accepts the download and calls the handler's OnBeforeDownload.
    void announce();

    void continueTo(const QString &path);
    void releaseWithoutContinue();
    void cancel();
    void pause();
    void resume();
    // The view is going away: stop everything, report nothing more.
    void abandon();

private:
    enum class Outcome { Running, Complete, Canceled, Interrupted };

    CefDownloadItem snapshot() const;
    void onEngineProgress();
    void onEngineFinished();
    void finalize();
    void report();
    void end();

    int m_id;
    QPointer<QWebEngineDownloadItem> m_item;
    QPointer<QCefView> m_view;
    QString m_stagingPath;
    QString m_suggestedName;
    QString m_originalUrl;
    QString m_targetPath;
    QString m_interruptReason;
    bool m_continued = false;
    bool m_engineFinished = false;
    bool m_ended = false;
    Outcome m_outcome = Outcome::Running;
    qint64 m_received = 0;
    qint64 m_total = -1;
    std::shared_ptr<CefDownloadItemCallback> m_itemCallback;
};
