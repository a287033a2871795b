/*
 * Drives an update from the user's consent to the installed package, as a chain of asynchronous
 * steps. The HTTP client reports each step through onReadyRead: a finished package leads to the
 * request for its signature, and the signature starts the installation on a worker thread. The
 * result returns to the GUI thread, which shows the last page or starts the installer and asks the
 * updater to end. A refusal at any of these steps goes through fail(). The dialog deletes itself
 * when closed, so it is held by a QPointer that is tested before use.
 */
#include "updatecontroller.h"

#include "packagename.h"
#include "producttree.h"
#include "singleapplication.h"
#include "updatelogging.h"
#include "versioncompare.h"
#include "versionupdatingwidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUrl>

namespace updater {

UpdateController *UpdateController::getInstance()
{
    // The application object becomes the parent and the constructor connects to it, so it must
    // exist before the first call.
    static UpdateController *instance = new UpdateController(HttpUtil::getInstance(), QCoreApplication::instance());
    return instance;
}

UpdateController::UpdateController(HttpUtil *http, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_widget(new VersionUpdatingWidget(this))
    , m_configuration(ProductConfiguration::read(ProductTree().productConfiguration()))
{
    // Set before a download can start, so the package and signature requests both come after it.
    m_http->setExtraCaFile(m_configuration.caFile);
    connect(m_http, &HttpUtil::readyRead, this, &UpdateController::onReadyRead);
    connect(m_widget, &VersionUpdatingWidget::sigEndUpdater, this, &UpdateController::sigEndUpdater);
    if (auto *app = qobject_cast<SingleApplication *>(QCoreApplication::instance()))
        connect(app, &SingleApplication::messageAvailable, this, &UpdateController::onMessageAvailable);
    // The dialog goes while the application object can still take it down.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { delete m_widget.data(); });
}

UpdateController::~UpdateController()
{
    if (m_installThread) {
        // The worker writes m_installResult through this object, so the destructor waits for it.
        // Disconnecting first keeps the finished handler from touching a controller that is going
        // away.
        m_installThread->disconnect(this);
        m_installThread->wait();
        delete m_installThread;
    }
    // Does nothing if the dialog is already gone, because the QPointer is then null.
    delete m_widget.data();
}

VersionUpdatingWidget *UpdateController::getWidget() const
{
    return m_widget;
}

bool UpdateController::isLatestVersion(const QString &installed, const QString &offered)
{
    // Two empty versions would compare as equal. Here they count as not the latest, so the check
    // leads to an offer.
    if (installed.isEmpty() && offered.isEmpty())
        return false;
    if (compareVersions(installed, offered) < 0) {
        qCDebug(lcUpdate) << "不是最新版本";
        return false;
    }
    return true;
}

bool UpdateController::isLatestVersion() const
{
    return isLatestVersion(qApp->property("nativeVersion").toString(), qApp->property("versionCode").toString());
}

QString UpdateController::signatureAddress(const QString &packageAddress)
{
    QUrl url(packageAddress, QUrl::TolerantMode);
    // Only the path is extended, so a query stays behind it: Tamso.zip?k=1 becomes
    // Tamso.zip.sig?k=1. The path is taken and put back in encoded form, which keeps existing
    // percent escapes.
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded);
}

void UpdateController::startDownload()
{
    // updateProgress derives the average speed from this clock, so it restarts with each download.
    m_downloadClock.start();
    if (!m_widget)
        return;
    m_widget->show();
    m_widget->showState(VersionUpdatingWidget::StateDownloading);
    m_widget->refreshTexts();
    m_http->downloadPackage(qApp->property("packetUrl").toString());
}

void UpdateController::fail(const QString &why)
{
    qCWarning(lcUpdate).noquote() << "update failed:" << why;
    if (m_widget)
        m_widget->showState(VersionUpdatingWidget::StateFailed);
}

void UpdateController::onReadyRead(const QVariantMap *message)
{
    // The message belongs to this slot, which frees it at the end. A new branch must not return
    // early, or the message leaks.
    const QString type = message->value(QStringLiteral("type")).toString();
    const int result = message->value(QStringLiteral("result")).toInt();
    if (type == QLatin1String("onDownloadProgress")) {
        if (m_widget) {
            m_widget->updateProgress(int(m_downloadClock.elapsed()),
                                     message->value(QStringLiteral("bytesReceived")).toLongLong(),
                                     message->value(QStringLiteral("bytesTotal")).toLongLong());
            m_widget->update();
        }
    } else if (type == QLatin1String("onRecivePackage")) {
        // Nothing sends it any more.
    } else if (type == QLatin1String("onFinishedPackage")) {
        if (result != 0) {
            fail(QStringLiteral("the download failed"));
        } else {
            qCDebug(lcUpdate) << "安装包下载完成";
            // Brings a minimised dialog back for the rest of the update.
            if (auto *app = qobject_cast<SingleApplication *>(QCoreApplication::instance()))
                app->sendMessage(QStringLiteral("onFinishedPackage"));
            m_http->downloadSignature(signatureAddress(qApp->property("packetUrl").toString()));
        }
    } else if (type == QLatin1String("onFinishedSignature")) {
        if (result != 0) {
            // A package without a signature cannot be checked, so its file is removed before the
            // failure is shown.
            QFile::remove(m_http->packageFilePath());
            fail(QStringLiteral("the package has no signature"));
        } else {
            installPackage(message->value(QStringLiteral("data")).toByteArray());
        }
    } else {
        qCWarning(lcUpdate) << "网络错误";
    }
    delete message;
}

void UpdateController::installPackage(const QByteArray &signature)
{
    // The request is filled in on the GUI thread and copied into the worker's lambda, so the
    // worker reads no application properties itself.
    InstallRequest request;
    request.packageFile = m_http->packageFilePath();
    request.kind = PackageName::kind(qApp->property("packetName").toString());
    request.signature = signature;
    request.publicKey = m_configuration.publicKey;
    request.offeredVersion = qApp->property("versionCode").toString();
    request.installedVersion = qApp->property("nativeVersion").toString();
    request.updaterDir = ProductTree::updaterDir();
    // The observer is copied here; one set later does not hear this installation. EntryUnpacked
    // steps stay out of the log but still reach the observer.
    request.onStep = [observer = m_stepObserver](InstallStep step) {
        if (step != InstallStep::EntryUnpacked)
            qCDebug(lcUpdate) << "安装步骤:" << installStepName(step);
        if (observer)
            observer(step);
    };
    if (request.kind == PackageKind::Installer)
        qCDebug(lcUpdate).noquote() << "启动安装包的地址:" << request.packageFile;

    // Checking and unpacking take a while: the dialog stays responsive.
    m_installThread = QThread::create([this, request] { m_installResult = PackageInstaller::install(request); });
    // With this object as context the handler runs on its own thread, after the worker has written
    // m_installResult. Connecting before start() means that even a very short installation is not
    // missed.
    connect(m_installThread, &QThread::finished, this, [this, request] {
        m_installThread->deleteLater();
        // Cleared so that the destructor neither waits for nor deletes a thread already handed to
        // deleteLater.
        m_installThread = nullptr;
        onInstalled(request.kind, request.packageFile);
    });
    m_installThread->start();
}

void UpdateController::onInstalled(PackageKind kind, const QString &file)
{
    if (!m_installResult.ok) {
        qCWarning(lcUpdate).noquote() << "package refused:" << m_installResult.error;
        // A refused package takes the same path as a failed unpacking, with code 1.
        onFinished(1, QProcess::NormalExit);
        return;
    }
    if (kind == PackageKind::Installer)
        startInstaller(file);
    else
        onFinished(0, QProcess::NormalExit);
}

void UpdateController::startInstaller(const QString &file)
{
    // The installer learns where the product is; it runs as this user, no shell.
    const bool started = QProcess::startDetached(file, {ProductTree().productDir()}, ProductTree::updaterDir());
    qCDebug(lcUpdate) << "启动安装包:" << started;
    // The detached start tells only whether the process began. Its outcome is not awaited, because
    // the updater ends while the installer runs.
    if (!started) {
        fail(QStringLiteral("the installer did not start"));
        return;
    }
    if (m_widget)
        m_widget->close();
    emit sigEndUpdater(0);
}

void UpdateController::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        fail(QStringLiteral("unpacking ended with %1").arg(exitCode));
        return;
    }
    qCDebug(lcUpdate) << "解压完成";
    if (m_widget)
        m_widget->showState(VersionUpdatingWidget::StateFinished);
}

void UpdateController::onMessageAvailable(const QString &message)
{
    qCDebug(lcUpdate).noquote() << "来自其他实例的消息:" << message;
    if (!m_widget)
        return;
    // Qt counts a minimised window as visible, so this branch also restores one. The message text
    // is only logged; whatever it says, the dialog comes forward.
    if (m_widget->isVisible()) {
        m_widget->activateWindow();
        m_widget->showNormal();
        m_widget->show();
        m_widget->raise();
    }
    m_widget->raise();
}

} // namespace updater
