// The normal build's driver of a fuzz target: runs the target once on every
// file it is given (folders: every file in them, in name order), the way
// libFuzzer would, so the kept findings and seeds replay as a test.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir folder(path);
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                files.append(folder.filePath(name));
        } else if (info.isFile()) {
            files.append(path);
        } else {
            std::printf("replay: %s: nothing there\n", argv[i]);
        }
    }
    // The paths are read before the target's set-up changes the directory.
    for (QString &file : files)
        file = QFileInfo(file).absoluteFilePath();

    int initArgc = 1;
    char **initArgv = argv;
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&initArgc, &initArgv);

    QString slowest;
    qint64 slowestMs = -1;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray input = file.readAll();
        std::printf("replay: %s\n", qPrintable(QFileInfo(path).fileName()));
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
        if (timer.elapsed() > slowestMs) {
            slowestMs = timer.elapsed();
            slowest = QFileInfo(path).fileName();
        }
    }
    std::printf("replay: %d inputs, the slowest %s in %lld ms\n", int(files.size()), qPrintable(slowest),
                static_cast<long long>(slowestMs));
    std::fflush(nullptr);
    // A target keeps its application, web views and player for the whole run,
    // as under libFuzzer; their threads still run, so unloading libraries under
    // them at a normal exit can crash. Only the sandbox's own clean-up runs.
    std::quick_exit(0);
}
