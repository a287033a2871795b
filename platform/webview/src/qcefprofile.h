#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QCefView;
class QLockFile;
class QNetworkAccessManager;
class QNetworkCookieJar;
class QTemporaryDir;
class QWebEngineDownloadItem;
class QWebEngineProfile;

// The browser profile every view shares, built from QCefSetting on first use,
// with what hangs off it: download routing, the status probe's network access
// (mirroring the browser's cookies).
class QCefProfile : public QObject
{
    Q_OBJECT

public:
    static QCefProfile *instance();
    // Null before the first view was built.
    static QCefProfile *existingInstance();

    QWebEngineProfile *profile() const { return m_profile; }
    // Made on first use.
    QNetworkAccessManager *network();
    QString userAgent() const;
    QString stagingDirectory();

    // One line of the browser's log (QCefLog): masked, never waiting for the disk.
    void log(const QString &line);
    // An address as it may appear in the log: no user, query or fragment,
    // where tokens travel.
    static QString loggable(const QUrl &url);

    // Downloads of a view that goes away are canceled: nobody could continue
    // or control them any more.
    void cancelDownloadsOf(QCefView *view);

private:
    explicit QCefProfile(QObject *parent);
    ~QCefProfile() override;

    void onDownloadRequested(QWebEngineDownloadItem *item);
    void sweepStagingLeftovers();

    static QPointer<QCefProfile> s_instance;

    QWebEngineProfile *m_profile = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkCookieJar *m_cookies = nullptr;
    std::unique_ptr<QTemporaryDir> m_stagingDir;
    std::unique_ptr<QLockFile> m_stagingLock;
    int m_nextDownloadId = 0;
};
