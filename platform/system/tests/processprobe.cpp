// Started by tests in place of a real program: writes its working folder and
// arguments, one per line, to the file named by PROBE_OUTPUT, then ends.
// When PROBE_RUNS names a file, it first adds one line to it for this run:
// "elevated" or "unelevated", as the process launcher started it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString output = qEnvironmentVariable("PROBE_OUTPUT");
    if (output.isEmpty())
        return 1;
    const QString runs = qEnvironmentVariable("PROBE_RUNS");
    if (!runs.isEmpty()) {
        QFile log(runs);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return 1;
        log.write(qEnvironmentVariable("TAMSO_ELEVATED") == QLatin1String("1") ? "elevated\n" : "unelevated\n");
        log.close();
    }
    QStringList lines{QDir::currentPath()};
    lines << app.arguments().mid(1);
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    return file.commit() ? 0 : 1;
}
