// libvlc and FFmpeg come in with the first call that needs them, not with the program.

#include "lazyffmpeg.h"
#include "lazyvlc.h"

#include <QFile>
#include <QtTest>

namespace {

// Linux lists each file mapped into the process here, so a loaded library shows up by name. False
// also when the list cannot be opened.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// Each test needs its library untouched until its own first call, so no earlier code in this
// process may use it.
class TestMediaLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libvlcComesWithTheFirstCall()
    {
        // Reads a flag only, so asking does not itself load the library.
        QVERIFY(!medialoader::vlcLoaded());
        QVERIFY(!mapped("libvlc.so"));
        const char *const arguments[] = {"--no-video", "--aout=dummy"};
        libvlc_instance_t *instance = libvlc_new(2, arguments);
        QVERIFY(medialoader::vlcLoaded());
        QVERIFY(mapped("libvlc.so"));
        QVERIFY(instance);
        libvlc_release(instance);
    }

    void ffmpegComesWithTheFirstCall()
    {
        QVERIFY(!medialoader::ffmpegLoaded());
        QVERIFY(!mapped("libavformat.so"));
        AVFormatContext *context = avformat_alloc_context();
        QVERIFY(medialoader::ffmpegLoaded());
        QVERIFY(mapped("libavformat.so"));
        QVERIFY(context);
        // Frees the context and sets the pointer to null.
        avformat_close_input(&context);
        QVERIFY(!context);
    }
};

QTEST_GUILESS_MAIN(TestMediaLoader)
#include "tst_medialoader.moc"
