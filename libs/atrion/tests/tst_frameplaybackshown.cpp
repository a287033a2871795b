// Under a real X server: a recorded three-split lesson as the frame's student
// sees it. The course page's command enters it through the controller, the
// real player plays a clip whose stream carries a question into the frame's
// window, the question is answered in the frame's card, the student closes the
// lesson by the title bar. The picture of the playing lesson is kept in the
// test's output folder (or where TAMSO_TEST_GRAB_DIR names); the local
// service's records hold the answer, the watched range and the data points.

#include "frametestsupport.h"
#include "playbacktestsupport.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "datapointreport.h"
#include "screenpicture.h"
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kClipSeconds = 8;
// The question comes four seconds in.
constexpr int kQuestionFrame = 4 * TestMedia::FramesPerSecond;

VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

} // namespace

class TestFramePlaybackShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lessonPlaysAQuestionIsAnsweredAndItCloses();

private:
    QTemporaryDir m_media;
    QString m_downloads;
    QString m_clip;
};

void TestFramePlaybackShown::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    QVERIFY(m_media.isValid());
    m_downloads = QDir(m_media.path()).canonicalPath() + QStringLiteral("/downloads");
    const QByteArray question =
        FrameTest::compact({{"type", "PROBLEM_START"},
                            {"data", QJsonDocument::fromJson(FrameTest::questionText(QStringLiteral("0"), {"A", "B", "C"},
                                                                                 {"B"}, QStringLiteral("replay-1"))
                                                                 .toUtf8())
                                         .object()}})
            .toUtf8();
    QString error;
    m_clip = PlaybackTest::makeLesson(m_downloads, kClipSeconds, &error, {{kQuestionFrame, question}});
    QVERIFY2(!m_clip.isEmpty(), qPrintable(error));
}

void TestFramePlaybackShown::cleanup()
{
    VideoEngineManager::freeSingleton();
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, kWaitMs);
}

void TestFramePlaybackShown::lessonPlaysAQuestionIsAnsweredAndItCloses()
{
    FrameFixture frame(false);
    // The player draws into the window on this display; no sound device.
    TestMedia::setLibvlcArguments({QStringLiteral("--aout=dummy"), QStringLiteral("--no-video-title-show"),
                                   QStringLiteral("--quiet")});
    FrameFixture::controller()->init();
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    frame.server->setJsonReply(FrameTest::kAnswerPath, R"({"code":0,"data":{"acquireCoin":2}})");
    AppProperties::tmid.set(QStringLiteral("5005"));
    QString answeredCard;
    frame.fixture->boxes.answerNext([&](QDialog *card) {
        answeredCard = QString::fromLatin1(card->metaObject()->className());
        FrameTest::answerCard(card, {"B"});
        return card->isVisible() ? 0 : card->result();
    });

    // Entered as the course page enters it.
    const QString type = QStringLiteral("MYCOURSE.lookPlayBack3");
    const QJsonObject course{{"lessonId", "6005"}, {"progress", 0}, {"lessonName", "第3讲 回放"}, {"classId", 7}};
    QWeakPointer<MapProbe> freed;
    Controller *controller = FrameFixture::controller();
    controller->onDispatchJsEvent(
        FrameTest::eventMap(type, FrameTest::commandText(type, {FrameTest::compact(course), "about:blank", m_clip}), freed));
    QVERIFY(freed.isNull());
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(window->titleBar()->isVisible() && window->getToolBar()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() > 500, kWaitMs);

    // What the display shows of the playing lesson: the picture moves in the video's part.
    QWidget *video = window->getWidgetVideo();
    const QRect videoPart = ScreenPicture::globalRect(video).intersected(
        QRect(video->mapToGlobal(QPoint(0, 0)), window->getVideoRect().size()));
    QImage earlier = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QImage picture;
    const bool moving = QTest::qWaitFor(
        [&] {
            picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            // The clip itself, before its question's pop-ups come over it.
            const bool moved = ScreenPicture::changedShare(earlier, picture, videoPart) > 0.05 && frame.fixture->boxes.count() == 0;
            earlier = picture;
            return moved;
        },
        kWaitMs);
    const QString out = ScreenPicture::folder(QStringLiteral(TEST_OUTPUT_DIR));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(picture.save(out + QStringLiteral("/frame-recorded-lesson.png")));
    QVERIFY2(moving, "the display never showed the lesson's picture move");

    // The stream's question, answered in the frame's card over the window.
    QTRY_COMPARE_WITH_TIMEOUT(frame.fixture->boxes.count(), 1, kWaitMs);
    QCOMPARE(answeredCard, QStringLiteral("atrion::ChoiceQuestionDialog"));
    QTRY_COMPARE_WITH_TIMEOUT(frame.server->requestCount(FrameTest::kAnswerPath), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() >= 3000, kWaitMs);

    // Closed by the title bar: the range watched posted, the window and the player gone.
    window->titleBar()->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    QVERIFY(!window->isVisible());
    QVERIFY(!player()->IsOpen());
    QVERIFY(frame.waitForActions(3));

    // The records.
    const QJsonObject answer = QJsonDocument::fromJson(frame.server->lastRequest(FrameTest::kAnswerPath).body).object();
    QCOMPARE(answer.value(QStringLiteral("problemId")).toString(), QStringLiteral("replay-1"));
    QCOMPARE(frame.server->requestCount(FrameTest::kPacelogPath), 1);
    const QJsonArray ranges = FrameTest::rangesOf(frame.server->lastRequest(FrameTest::kPacelogPath));
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first().toObject().value(QStringLiteral("playRangeStart")).toInt(), 0);
    QVERIFY(ranges.first().toObject().value(QStringLiteral("playRangeEnd")).toInt() >= 3);
    QCOMPARE(FrameTest::actions(*frame.server),
             (QStringList{QStringLiteral("join_live_room"), QStringLiteral("answer"), QStringLiteral("quit_live_room")}));
}

int main(int argc, char **argv)
{
    // As the frame's host starts: only what asks for a native window has one.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    TestFramePlaybackShown test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frameplaybackshown.moc"
