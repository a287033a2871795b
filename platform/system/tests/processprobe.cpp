// Started by tests in place of a real program: writes its working folder and
// arguments, one per line, to the file named by PROBE_OUTPUT, then ends.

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
    QStringList lines{QDir::currentPath()};
    lines << app.arguments().mid(1);
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    return file.commit() ? 0 : 1;
}
