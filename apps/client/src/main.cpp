#include "afterfirstpage.h"
#include "clientstartup.h"
#include "crashreporting.h"
#include "databaserepair.h"
#include "downloaddirectorymanager.h"
#include "foreignwindowerrors.h"
#include "localdumpsetup.h"
#include "modalbox.h"
#include "qttranslations.h"
#include "seethroughwindows.h"
#include "singleinstanceguard.h"
#include "tamsodesk.h"
#include "utils.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web views share one GL context set; it must be chosen before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Only the widgets that ask for a native window get one (the areas the
    // video engines draw into, the classroom windows): made native as
    // siblings, the overlays drawn over a classroom (the watermark) would
    // become opaque windows over its video and web pages.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    ClientStartup::applyDefaultFont();
    // Qt's own buttons (the boxes' "OK") speak Chinese, as the product does.
    QtTranslations::installChinese();
    // Pop-ups and overlays stay readable where no compositor shows what lies under them.
    SeeThroughWindows::install();

    setupLocalDumps();

    SingleInstanceGuard guard(SingleInstanceGuard::readInstalledVersion());
    switch (guard.claim()) {
    case SingleInstanceGuard::Claim::AlreadyRunning:
        ModalBox::information(nullptr, SingleInstanceGuard::boxTitle(), SingleInstanceGuard::alreadyRunningText());
        return 0;
    case SingleInstanceGuard::Claim::CreateFailed:
        ModalBox::information(nullptr, SingleInstanceGuard::boxTitle(), SingleInstanceGuard::createFailedText());
        return 0;
    case SingleInstanceGuard::Claim::Claimed:
        break;
    }

    DatabaseRepair().checkClientDatabase();
    ClientStartup::prepareEnvironment();
    ClientStartup::startLog();
    // X errors about other programs' windows (the window manager's) are no fault of ours.
    ForeignWindowErrors::install();
    if (ClientStartup::checkForUpdate(app.arguments()) == VersionsManager::CheckResult::UpdaterStarted)
        return 0;
    ClientStartup::endWhenUpdaterStarts();

    DownloadDirectoryManager downloadDirectory;
    downloadDirectory.initDownloadDirectory();

    int exitCode = 0;
    {
        Tamsodesk window;
        window.show();
        // What the window does not wait on, in start-up order: the crash reporter (its
        // pending reports go up from the event loop), then analytics, whose start event
        // and flush wait until the first page has loaded.
        installCrashReporter();
        AfterFirstPage afterFirstPage(window.mainCefView());
        afterFirstPage.add([] { Utils::SensorsEvent(Utils::AppStart); });
        exitCode = app.exec();
        uninstallCrashReporter();
    }
    return exitCode;
}
