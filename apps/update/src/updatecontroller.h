#pragma once

// The update between the dialog, the download and the installation: answers
// the dialog's version check, downloads the package when the user agrees,
// shows its progress, fetches and checks its signature, then installs it
// (off the GUI thread) or starts an installer package and ends the updater.
// Its inputs are the application properties the start set from the command
// line, and the public key and extra CA file of the product's configuration.

#include "httputil.h"
#include "packageinstaller.h"
#include "productconfiguration.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QVariantMap>

#include <functional>

class QThread;

namespace updater {

class VersionUpdatingWidget;

class UpdateController : public QObject
{
    Q_OBJECT
public:
    // Created on first use with the HTTP client's singleton; lives until the
    // process ends.
    static UpdateController *getInstance();

    explicit UpdateController(HttpUtil *http, QObject *parent = nullptr);
    ~UpdateController() override;

    VersionUpdatingWidget *getWidget() const;
    const ProductConfiguration &configuration() const { return m_configuration; }

    // True when the installed version is not older than the offered one.
    bool isLatestVersion() const;
    static bool isLatestVersion(const QString &installed, const QString &offered);
    void startDownload();
    // The package's signature address: its own with ".sig" after the path.
    static QString signatureAddress(const QString &packageAddress);
    // Hears each step of an archive install besides the log, on the installing thread.
    void setStepObserver(const std::function<void(InstallStep)> &observer) { m_stepObserver = observer; }

signals:
    // The updater should end with this code (a button of the dialog, or an
    // installer package that has started).
    void sigEndUpdater(int exitCode);

public slots:
    void onReadyRead(const QVariantMap *message);
    void onMessageAvailable(const QString &message);
    // The unpacking has ended: only a normal end with code 0 is a finished update.
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void fail(const QString &why);
    void installPackage(const QByteArray &signature);
    void onInstalled(PackageKind kind, const QString &file);
    void startInstaller(const QString &file);

    HttpUtil *m_http = nullptr;
    QPointer<VersionUpdatingWidget> m_widget;
    QElapsedTimer m_downloadClock;
    ProductConfiguration m_configuration;
    QThread *m_installThread = nullptr;
    InstallResult m_installResult;
    std::function<void(InstallStep)> m_stepObserver;
};

} // namespace updater
