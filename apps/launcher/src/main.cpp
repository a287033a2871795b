/*
 * Starts the client with the launcher's own arguments, minus the program name, and exits without
 * calling exec().
 */
#include "launcher.h"
#include "qttranslations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QtTranslations::installChinese();
    Launcher launcher(QCoreApplication::applicationDirPath());
    return launcher.launchClient(app.arguments().mid(1));
}
