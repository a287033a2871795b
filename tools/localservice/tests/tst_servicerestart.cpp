// The service killed and started again during a class, on each vendor: the
// classroom's monitor shows the loss ("无网络") and the video areas repaint;
// once the service is back the simulated engines reach its relay again, rejoin
// their rooms and say so, and the teacher's video shows again without the
// teacher publishing anew. The class's log stays quiet meanwhile: no line
// more than ten times a minute, no critical line for a success.

#include "clientsession.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

constexpr int kStepMs = ClientSession::kStepMs;

} // namespace

class TestServiceRestart : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void theClassResumesAfterTheService_data();
    void theClassResumesAfterTheService();

private:
    bool action(const QString &room, const char *name);
    QString monitorText();
    // Whether the classroom's picture shows the simulated video in its teacher area.
    bool teacherVideoShows(const QString &classroom, const QString &area, const QString &file);

    std::unique_ptr<ClientSession> m_session;
};

void TestServiceRestart::cleanup()
{
    if (m_session)
        m_session->showLogAfterAFailure();
    m_session.reset();
}

bool TestServiceRestart::action(const QString &room, const char *name)
{
    const QJsonObject request{{QStringLiteral("action"), QLatin1String(name)}, {QStringLiteral("liveRoomId"), room}};
    const QJsonObject reply = QJsonDocument::fromJson(m_session->fixture().consoleAction(request)).object();
    return reply.value(QStringLiteral("code")).toInt(-1) == 0;
}

QString TestServiceRestart::monitorText()
{
    return m_session->hook()
        .request(QStringLiteral("text"), {{QStringLiteral("class"), QStringLiteral("SystemMonitoringWidget")},
                                          {QStringLiteral("label"), QStringLiteral("labelNetworkQuality")}})
        .value(QStringLiteral("text"))
        .toString();
}

bool TestServiceRestart::teacherVideoShows(const QString &classroom, const QString &area, const QString &file)
{
    const QJsonObject answer = m_session->hook().grab(classroom, file);
    for (const QJsonValue &value : answer.value(QStringLiteral("videos")).toArray()) {
        const QJsonObject video = value.toObject();
        if (!area.isEmpty() && video.value(QStringLiteral("objectName")).toString() != area)
            continue;
        const QRect rect(video.value(QStringLiteral("x")).toInt(), video.value(QStringLiteral("y")).toInt(),
                         video.value(QStringLiteral("width")).toInt(), video.value(QStringLiteral("height")).toInt());
        if (showsTestPicture(QImage(file), rect))
            return true;
    }
    return false;
}

void TestServiceRestart::theClassResumesAfterTheService_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("classroom");
    QTest::addColumn<QString>("teacherArea");
    QTest::addColumn<QString>("vendor");
    QTest::newRow("three-split on TRTC") << "8001" << "6001" << "ThreeSplitScreenWidget" << "widgetTeacherVideo" << "trtc";
    QTest::newRow("whole-body on the other vendor") << "8002" << "6002" << "WholeBodyScreenWidget" << QString() << "agora-rtc";
}

void TestServiceRestart::theClassResumesAfterTheService()
{
    QFETCH(QString, room);
    QFETCH(QString, lesson);
    QFETCH(QString, classroom);
    QFETCH(QString, teacherArea);
    QFETCH(QString, vendor);
    const QString output = ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR));
    QVERIFY(QDir().mkpath(output));
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0);

    m_session = std::make_unique<ClientSession>();
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    QVERIFY2(m_session->enterLiveClass(lesson, classroom, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->fixture().journalHas(QStringLiteral("joined"), room, vendor), kStepMs);
    QVERIFY(action(room, "startClass"));
    QVERIFY(action(room, "publishVideo"));
    const QString before = output + QStringLiteral("/%1-before.png").arg(tag);
    QVERIFY2(eventually([&] { return teacherVideoShows(classroom, teacherArea, before); }, kStepMs), qPrintable(before));

    // The service goes as a killed one does: its sockets close under the client.
    m_session->fixture().kill();
    QVERIFY2(eventually([&] { return monitorText() == QStringLiteral("无网络"); }, kStepMs), qPrintable(monitorText()));
    const QString lost = output + QStringLiteral("/%1-lost.png").arg(tag);
    QVERIFY2(eventually([&] { return !teacherVideoShows(classroom, teacherArea, lost); }, kStepMs), qPrintable(lost));

    // Back on the same ports and data folder; the teacher does nothing more.
    QVERIFY2(m_session->fixture().startAgain(&error), qPrintable(error));
    const QString after = output + QStringLiteral("/%1-after.png").arg(tag);
    QVERIFY2(eventually([&] { return teacherVideoShows(classroom, teacherArea, after); }, kStepMs), qPrintable(after));
    QVERIFY2(eventually([&] { return monitorText() == QStringLiteral("极好"); }, kStepMs), qPrintable(monitorText()));
    // The engines rejoined the new service's rooms by themselves.
    QVERIFY(m_session->fixture().journalHas(QStringLiteral("joined"), room, vendor));
    QVERIFY(m_session->fixture().service().classroom().journalOf(QStringLiteral("publishVideo")).isEmpty());

    const QStringList noisy = m_session->noisyLogLines();
    QVERIFY2(noisy.isEmpty(), qPrintable(noisy.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestServiceRestart)
#include "tst_servicerestart.moc"
