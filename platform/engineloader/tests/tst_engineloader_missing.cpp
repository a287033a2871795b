// An engine library that cannot be loaded (this test's loader is built with names
// that lie nowhere): reported once in the log, and every entry of its table fails
// the way its callers already take as a failure, without touching anything.

#include "engineloader.h"

#include <QtTest>

namespace {

void ignoreOutcome(int32_t, const char *, const char *, const void *) {}
void ignoreMessages(const char *, const void *) {}

} // namespace

class TestEngineLoaderMissing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trtcFailsEveryEntry()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot load libabsent-trtc\\.so : ")));
        const trtc::Entries &entries = engineloader::trtcEntries();
        QVERIFY(!engineloader::trtcLoaded());
        QVERIFY(!entries.sharedCloud());
        entries.destroySharedCloud();
        // Once: the next use finds the same failing table, with nothing more logged.
        QCOMPARE(&engineloader::trtcEntries(), &entries);
        QVERIFY(!engineloader::trtcEntries().sharedCloud());
    }

    void agoraFailsEveryEntry()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot load libabsent-agora\\.so : ")));
        const agora::Entries &entries = engineloader::agoraEntries();
        QVERIFY(!engineloader::agoraLoaded());
        QVERIFY(!entries.createAgoraRtcEngine());
        QVERIFY(!entries.createRtmService());
    }

    void timAnswersNotInitialised()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot load libabsent-tim\\.so : ")));
        const engineloader::TimFunctions &tim = engineloader::timFunctions();
        QVERIFY(!engineloader::timLoaded());
        QCOMPARE(tim.TIMInit(1400000000, "{}"), int(TIM_ERR_NOT_INITIALIZED));
        QCOMPARE(tim.TIMLogin("7001", "", &ignoreOutcome, nullptr), int(TIM_ERR_NOT_INITIALIZED));
        QCOMPARE(tim.TIMMsgSendNewMsg("group", TIM_CONV_GROUP, "{}", &ignoreOutcome, nullptr),
                 int(TIM_ERR_NOT_INITIALIZED));
        tim.TIMAddRecvNewMsgCallback(&ignoreMessages, nullptr);
        QCOMPARE(tim.TIMUninit(), int(TIM_ERR_NOT_INITIALIZED));
    }
};

QTEST_GUILESS_MAIN(TestEngineLoaderMissing)
#include "tst_engineloader_missing.moc"
