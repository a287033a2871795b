// A skin chosen in a live class on a virtual display: the client, installed
// and configured against a local service of the test's own, signs a student
// in, enters the three-split class, opens the skin dialog from the title bar
// and picks the first skin it lists. The service records the choice, the chat
// page receives the skin code and the teacher's area shows the skin's cover.
// The pictures of the dialog and of the classroom are kept in the test's output.

#include "clientsession.h"
#include "demodata.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QtTest>

#include <memory>

namespace {

const QString kLessonId = QStringLiteral("6001"); // the three-split lesson on TRTC
constexpr int kStepMs = ClientSession::kStepMs;

int pixelsOf(const QImage &picture, const QColor &colour)
{
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xffffff) == (wanted & 0xffffff) ? 1 : 0;
    }
    return count;
}

} // namespace

class TestSkinChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void skinChosenInTheClassroom();

private:
    QString outputDir() const;
    // The classroom's picture, saved under name in the output.
    QImage classroomPicture(const QString &name);

    std::unique_ptr<ClientSession> m_session;
};

QString TestSkinChoice::outputDir() const
{
    return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR));
}

QImage TestSkinChoice::classroomPicture(const QString &name)
{
    const QString file = outputDir() + QLatin1Char('/') + name;
    const QJsonObject answer = m_session->hook().grab(QStringLiteral("ThreeSplitScreenWidget"), file);
    return answer.value(QStringLiteral("ok")).toBool() ? QImage(file) : QImage();
}

void TestSkinChoice::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_session = std::make_unique<ClientSession>();
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
}

void TestSkinChoice::cleanupTestCase()
{
    m_session.reset();
}

void TestSkinChoice::cleanup()
{
    m_session->showLogAfterAFailure();
}

void TestSkinChoice::skinChosenInTheClassroom()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    QVERIFY2(m_session->enterLiveClass(kLessonId, QStringLiteral("ThreeSplitScreenWidget"), &error), qPrintable(error));
    DevToolsPage &page = m_session->page();
    QTRY_VERIFY_WITH_TIMEOUT(!page.findPage(QStringLiteral("/page/chat.html")).isEmpty(), kStepMs);
    QVERIFY2(page.attach(QStringLiteral("/page/chat.html"), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(page.evaluate(QStringLiteral("document.body.dataset.ready === 'true'"), &error).toBool(), kStepMs);

    // The first skin listed is the demo's first: the senior student starts on the senior default.
    const localservice::DemoTheme chosen = m_session->fixture().service().data().themes().first();
    const QColor cover(chosen.color);
    const int coverBefore = pixelsOf(classroomPicture(QStringLiteral("classroom-before.png")), cover);

    ClientHookDriver &hook = m_session->hook();
    QVERIFY2(hook.click(QStringLiteral("ThreeSplitScreenTitleWidget"), QStringLiteral("btn_changeTheme"), &error),
             qPrintable(error));
    QVERIFY2(hook.await(QStringLiteral("Skinpick"), true, kStepMs, &error), qPrintable(error));
    // Its "使用" buttons come with the list and the pictures.
    const QString dialogPicture = outputDir() + QStringLiteral("/skin-dialog.png");
    QVERIFY2(eventually([&] {
        return hook.grab(QStringLiteral("Skinpick"), dialogPicture).value(QStringLiteral("ok")).toBool()
               && pixelsOf(QImage(dialogPicture), QColor(0x00, 0x82, 0xf5)) > 1000;
    }, kStepMs), qPrintable(dialogPicture));
    QVERIFY2(hook.click(QStringLiteral("Skinpick"), QStringLiteral("UseBtn"), &error), qPrintable(error));

    QTRY_COMPARE_WITH_TIMEOUT(m_session->records(QStringLiteral("skin")), 1, kStepMs);
    const QJsonObject record = m_session->fixture().service().records().rows(QStringLiteral("skin")).first().body;
    QCOMPARE(record.value(QStringLiteral("skinCode")).toString(), chosen.skinCode);
    QCOMPARE(record.value(QStringLiteral("skinId")).toString(), chosen.skinId);
    QVERIFY2(hook.await(QStringLiteral("Skinpick"), false, kStepMs, &error), qPrintable(error));

    QTRY_COMPARE_WITH_TIMEOUT(page.evaluate(QStringLiteral("document.body.dataset.skin || ''"), &error).toString(),
                              chosen.skinCode, kStepMs);

    // The cover fills the teacher's area.
    int coverAfter = 0;
    QVERIFY2(eventually([&] {
        coverAfter = pixelsOf(classroomPicture(QStringLiteral("classroom-skin.png")), cover);
        return coverAfter > coverBefore + 5000;
    }, kStepMs), qPrintable(QStringLiteral("%1 pixels of the cover before, %2 after").arg(coverBefore).arg(coverAfter)));
}

QTEST_GUILESS_MAIN(TestSkinChoice)
#include "tst_skinchoice.moc"
