#include "hoststartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web views share one GL context set, chosen before the application object exists;
    // only what asks for a native window gets one (the areas the engines and the player draw into).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    HostStartup host;
    if (!host.start())
        return host.exitCode();
    const int exitCode = app.exec();
    host.finish();
    return exitCode;
}
