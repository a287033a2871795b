/*
 * Picks the program and argument that bring the product back, then starts it detached so that it
 * outlives the updater. start() takes the product's identity from the application properties,
 * which must be set before it is called.
 */
#include "productrestart.h"

#include "updatelogging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace updater {

QString ProductRestart::program(RestartRow row, int productId, const QString &productDir, const QString &serverName)
{
    QString name;
    switch (productId) {
    case 1:
        name = QStringLiteral("Lectora");
        break;
    case 2:
        name = row == RestartRow::Close ? QStringLiteral("tamsoKorrinClient") : serverName;
        break;
    case 3:
        name = QStringLiteral("Launcher");
        break;
    default:
        return QString();
    }
    // No slash can pass and the first character cannot be a dot or dash, so the path stays
    // directly inside productDir. An empty serverName fails here as well.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*$"));
    if (!plain.match(name).hasMatch())
        return QString();
    return productDir + QLatin1Char('/') + name;
}

QString ProductRestart::argument(RestartRow row)
{
    return row == RestartRow::Finish ? QStringLiteral("finishUpdate") : QStringLiteral("abandonUpdate");
}

bool ProductRestart::start(RestartRow row, const QString &productDir)
{
    // A property that was never set reads as 0, which program() answers with an empty path, so
    // start() returns false.
    const int productId = qApp->property("productId").toInt();
    const QString serverName = qApp->property("serverName").toString();
    const QString path = program(row, productId, productDir, serverName);
    if (row == RestartRow::Finish)
        qCDebug(lcUpdate).noquote() << "启动主程序" << path;
    else
        qCDebug(lcUpdate).noquote() << "启动主程序(" << productDir << ")";
    if (path.isEmpty())
        return false;
    // Started without a shell, in the program's own folder. True means the process began, not that
    // it kept running.
    const bool started = QProcess::startDetached(path, {argument(row)}, QFileInfo(path).absolutePath());
    if (!started)
        qCWarning(lcUpdate).noquote() << "cannot start" << path;
    return started;
}

} // namespace updater
