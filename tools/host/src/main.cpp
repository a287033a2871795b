#include "hoststartup.h"
#include "qttranslations.h"
#include "seethroughwindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web views share one GL context set, chosen before the application object exists;
    // only what asks for a native window gets one (the areas the engines and the player draw into).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    // As the client: Qt's own buttons in Chinese, and see-through windows (the
    // loading dialog) readable on a desktop without a compositor.
    QtTranslations::installChinese();
    SeeThroughWindows::install();
    HostStartup host;
    if (!host.start())
        return host.exitCode();
    const int exitCode = app.exec();
    host.finish();
    return exitCode;
}
