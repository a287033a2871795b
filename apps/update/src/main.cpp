/*
 * Starts the updater: checks the arguments, yields to an instance already running, clears old
 * versions away, then shows the dialog in its first state and runs the event loop. Each early exit
 * comes before that cleanup, so a refused start deletes nothing. The controller ends the program
 * through sigEndUpdater, whose value becomes the exit code.
 */
#include "messagehandler.h"
#include "producttree.h"
#include "singleapplication.h"
#include "startarguments.h"
#include "updatecontroller.h"
#include "updatelogging.h"
#include "versionupdatingwidget.h"

#include <QFont>
#include <QIcon>

using namespace updater;

int main(int argc, char *argv[])
{
    if (argc < StartArguments::kArgumentCount + 1) {
        qCDebug(lcUpdate) << "参数不足";
        return StartArguments::TooFewArguments;
    }
    SingleApplication app(argc, argv, QStringLiteral("update"), QString::fromLocal8Bit(argv[7]));
    // MessageHandler writes to the log file only while an application object exists, so it is
    // installed after app; the "参数不足" message above still goes to Qt's own output.
    qInstallMessageHandler(MessageHandler::outputMessage);
    if (app.isRunning()) {
        app.sendMessage(QStringLiteral("message from other instance."));
        qCDebug(lcUpdate) << "程序已经在运行中!";
        return 0;
    }

    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/resource/image/update.png")));
    qCDebug(lcUpdate) << "主程序传递的参数" << MessageHandler::loggableArguments(QCoreApplication::arguments());

    StartArguments::setDefaults();
    const QStringList arguments = QCoreApplication::arguments();
    // Counted again because QApplication takes the options it knows out of the list, so it can be
    // shorter than argc said.
    if (arguments.size() <= StartArguments::kArgumentCount) {
        qCDebug(lcUpdate) << "参数不足";
        return StartArguments::ArgumentsLost;
    }
    StartArguments::store(arguments);
    const int state = StartArguments::firstState(arguments.at(3));
    if (state < 0) {
        qCWarning(lcUpdate).noquote() << "未知的模式:" << arguments.at(3);
        return StartArguments::UnknownMode;
    }

    // Versions older than the one before the current have served their time.
    ProductTree().removeOldVersions();

    UpdateController *controller = UpdateController::getInstance();
    QObject::connect(controller, &UpdateController::sigEndUpdater, &app, [](int exitCode) {
        QCoreApplication::exit(exitCode);
    });
    VersionUpdatingWidget *widget = controller->getWidget();
    widget->refreshTexts();
    widget->showState(state);
    widget->show();
    qCDebug(lcUpdate) << "主程序传递的参数列表：" << MessageHandler::loggableArguments(arguments);
    return app.exec();
}
