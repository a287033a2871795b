#include "launcher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    Launcher launcher(QCoreApplication::applicationDirPath());
    return launcher.launchClient(app.arguments().mid(1));
}
