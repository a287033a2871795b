#include "qcefprofile.h"

#include "qcefdownloadjob.h"
#include "qceflog.h"
#include "qcefpage.h"
#include "qcefsetting.h"
#include "qcefview.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

#include <unistd.h>

QPointer<QCefProfile> QCefProfile::s_instance;

namespace {

constexpr char kStagingPrefix[] = "qcefview-downloads-";
constexpr char kStagingLock[] = ".owner.lock";

// Mirrors what the browser's cookie store reports, so that the status probe
// asks the server as the page's user.
class MirrorCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    void add(const QNetworkCookie &cookie) { insertCookie(cookie); }
    void remove(const QNetworkCookie &cookie) { deleteCookie(cookie); }
};
} // namespace

QCefProfile *QCefProfile::instance()
{
    if (!s_instance)
        s_instance = new QCefProfile(QCoreApplication::instance());
    return s_instance;
}

QCefProfile *QCefProfile::existingInstance()
{
    return s_instance;
}

QCefProfile::QCefProfile(QObject *parent)
    : QObject(parent)
{
    const QString cachePath = QCefSetting::cachePath();
    if (cachePath.isEmpty()) {
        m_profile = new QWebEngineProfile(this); // off the record: nothing on disk
    } else {
        m_profile = new QWebEngineProfile(QStringLiteral("qcefview"), this);
        m_profile->setPersistentStoragePath(cachePath + QStringLiteral("/storage"));
        m_profile->setCachePath(cachePath + QStringLiteral("/cache"));
    }
    if (!QCefSetting::userAgent().isEmpty())
        m_profile->setHttpUserAgent(QCefSetting::userAgent());

    // The network access is made with the first status probe: a manager loads the
    // network-bearer plugins (and D-Bus with them), which a process whose pages are
    // not probed never needs. The jar mirrors the browser's cookies from the start.
    auto *jar = new MirrorCookieJar(this);
    m_cookies = jar;
    QWebEngineCookieStore *store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [jar](const QNetworkCookie &cookie) { jar->add(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [jar](const QNetworkCookie &cookie) { jar->remove(cookie); });
    store->loadAllCookies();

    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            &QCefProfile::onDownloadRequested);
}

QCefProfile::~QCefProfile()
{
    // Jobs first: they touch their engine items while shutting down.
    qDeleteAll(findChildren<QCefDownloadJob *>(QString(), Qt::FindDirectChildrenOnly));
}

QNetworkAccessManager *QCefProfile::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(m_cookies); // owned by the manager from now on
    }
    return m_network;
}

QString QCefProfile::userAgent() const
{
    return m_profile->httpUserAgent();
}

QString QCefProfile::stagingDirectory()
{
    const QString configured = QCefSetting::downloadStagingPath();
    if (!configured.isEmpty()) {
        QDir().mkpath(configured);
        return configured;
    }
    if (!m_stagingDir) {
        m_stagingDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/')
                                                       + QLatin1String(kStagingPrefix) + QStringLiteral("XXXXXX"));
        // Held while this process lives; a killed process leaves it to be taken.
        m_stagingLock = std::make_unique<QLockFile>(m_stagingDir->filePath(QLatin1String(kStagingLock)));
        m_stagingLock->setStaleLockTime(0);
        m_stagingLock->tryLock(0);
        sweepStagingLeftovers();
    }
    return m_stagingDir->path();
}

void QCefProfile::sweepStagingLeftovers()
{
    // The staging folders of killed processes, with their half downloads:
    // those whose lock a dead process held. A folder with no lock yet may be
    // one that a live process is just making.
    const QDir temp(QDir::tempPath());
    const QFileInfoList folders = temp.entryInfoList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &folder : folders) {
        if (folder.absoluteFilePath() == QFileInfo(m_stagingDir->path()).absoluteFilePath()
            || folder.ownerId() != ::geteuid())
            continue;
        const QString lockFile = QDir(folder.absoluteFilePath()).filePath(QLatin1String(kStagingLock));
        if (!QFileInfo::exists(lockFile))
            continue;
        QLockFile lock(lockFile);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // its process lives
        lock.unlock();
        if (QDir(folder.absoluteFilePath()).removeRecursively())
            log(QStringLiteral("download staging of an ended process removed: %1").arg(folder.fileName()));
    }
}

void QCefProfile::log(const QString &line)
{
    QCefLog::write(line);
}

QString QCefProfile::loggable(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

void QCefProfile::cancelDownloadsOf(QCefView *view)
{
    const auto jobs = findChildren<QCefDownloadJob *>(QString(), Qt::FindDirectChildrenOnly);
    for (QCefDownloadJob *job : jobs) {
        if (job->view() == view)
            job->abandon();
    }
}

void QCefProfile::onDownloadRequested(QWebEngineDownloadItem *item)
{
    auto *page = qobject_cast<QCefPage *>(item->page());
    QCefView *view = page ? page->view() : nullptr;
    if (!view || !view->downloadHandler()) {
        // Without a handler nobody could give the download a place.
        log(QStringLiteral("download refused (no handler): %1").arg(loggable(item->url())));
        item->cancel();
        return;
    }
    if (item->state() != QWebEngineDownloadItem::DownloadRequested)
        return;
    auto *job = new QCefDownloadJob(++m_nextDownloadId, item, view, stagingDirectory(), this);
    job->announce();
}
