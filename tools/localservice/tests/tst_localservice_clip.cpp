// The recorded lesson the service makes carries the in-class events as SEI
// messages that the client's own SEI reader finds, in order.

#include "lessonmedia.h"
#include "seistreamreader.h"
#include "seiunitparser.h"
#include "servicefixture.h"
#include "tempappenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

namespace {

// The SEI texts of the first video stream of a file, in stream order.
QStringList seiTextsOf(const QString &path)
{
    QStringList texts;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) != 0)
        return texts;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> closer(format, [](AVFormatContext *f) {
        avformat_close_input(&f);
    });
    if (avformat_find_stream_info(format, nullptr) < 0)
        return texts;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) {
            for (const QByteArray &text : SeiUnitParser::textsInAccessUnit(
                     packet->data, size_t(packet->size), SeiUnitParser::Framing::LengthPrefixed, 4))
                texts.append(QString::fromUtf8(text));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return texts;
}

} // namespace

class TestLocalServiceClip : public QObject
{
    Q_OBJECT

private slots:
    void recordedLessonCarriesSeiMessages();
};

void TestLocalServiceClip::recordedLessonCarriesSeiMessages()
{
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    ServiceFixture fixture(env.filePath(QStringLiteral("service-data")), localservice::LessonMaking::Make);
    QString error;
    QVERIFY2(fixture.start(&error), qPrintable(error));

    localservice::LessonMedia &media = fixture.service().media();
    QVERIFY(media.waitUntilReady(90000));
    QStringList expected;
    for (const localservice::LessonMedia::SeiEvent &event : localservice::LessonMedia::events())
        expected.append(event.text);
    QCOMPARE(seiTextsOf(media.clipFile()), expected);
    // Each is a message of the recorded-lesson vocabulary.
    for (const QString &text : expected)
        QVERIFY(QJsonDocument::fromJson(text.toUtf8()).object().contains(QStringLiteral("data")));

    // The playback window's own reader, over HTTP from the service as the course
    // page opens the lesson, gets the marks in order at their seconds.
    SeiStreamReader reader;
    reader.start(fixture.url(QStringLiteral("media/lesson-clip.mp4")));
    QVector<SeiStreamReader::Message> marks;
    // The player reports the clip played to its end at once.
    constexpr qint64 kPastTheEndMs = 24 * 3600 * 1000;
    QTRY_VERIFY_WITH_TIMEOUT((marks += reader.takeDue(kPastTheEndMs), reader.atEnd()), 60000);
    marks += reader.takeAll();
    reader.stop();
    QStringList read;
    for (const SeiStreamReader::Message &mark : qAsConst(marks))
        read.append(mark.text);
    QCOMPARE(read, expected);
    const QList<localservice::LessonMedia::SeiEvent> events = localservice::LessonMedia::events();
    for (int i = 0; i < marks.size(); ++i)
        QVERIFY2(qAbs(marks.at(i).timeMs - events.at(i).second * 1000) <= 1000, qPrintable(marks.at(i).text));
}

QTEST_GUILESS_MAIN(TestLocalServiceClip)
#include "tst_localservice_clip.moc"
