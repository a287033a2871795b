// What of a web query may reach the log: no login token, engine token or
// signature, also when a parameter carries them inside a JSON text.

#include "querylogtext.h"

#include <QTest>

// Each row gives a request, the parts that must still be in the log text and the parts that must
// be gone from it.
class TestQueryLogText : public QObject
{
    Q_OBJECT

private slots:
    void redacted_data();
    void redacted();
};

void TestQueryLogText::redacted_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("hidden");

    // For this command the whole param is dropped, so even the word param and the harmless tmid
    // must be missing.
    QTest::newRow("login command by name only")
        << R"({"funcName":"LOGIN.setLoginData","param":["{\"lgtk\":\"tok-123456\",\"tmid\":5}","x"]})"
        << QStringList{"LOGIN.setLoginData"} << QStringList{"tok-123456", "tmid", "param"};
    // The parameter is a string that itself holds JSON, with its quotes escaped. Looking at the
    // outer keys alone would miss the token, so the inner text has to be treated too, while
    // lessonId and its value stay readable.
    QTest::newRow("token inside a JSON parameter")
        << R"({"funcName":"MYCOURSE.lookLiveVideo3","param":["{\"lessonId\":7,\"token\":\"abcdef987\",\"userSig\":\"sig-9999\"}"]})"
        << QStringList{"MYCOURSE.lookLiveVideo3", "lessonId", "7"} << QStringList{"abcdef987", "sig-9999"};
    QTest::newRow("plain keys")
        << R"({"funcName":"GAME.REQUEST","param":[{"lgtk":"plain-token-1","rtcToken":"rtc-222333","name":"x"}]})"
        << QStringList{"GAME.REQUEST", "name"} << QStringList{"plain-token-1", "rtc-222333"};
    // The kept part is the whole request, so a text with nothing to hide must come through with
    // its key order and spacing unchanged.
    QTest::newRow("nothing secret") << R"({"funcName":"DB.exec","param":[1,"select 1"]})"
                                    << QStringList{R"({"funcName":"DB.exec","param":[1,"select 1"]})"} << QStringList();
    // Text that can't be parsed is not passed on as it is: the value after lgtk= goes and the
    // other pair stays.
    QTest::newRow("not JSON") << "lgtk=abcd1234&x=1" << QStringList{"x=1"} << QStringList{"abcd1234"};
}

void TestQueryLogText::redacted()
{
    QFETCH(QString, request);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, hidden);

    const QString text = QueryLogText::redacted(request);
    for (const QString &part : kept)
        QVERIFY2(text.contains(part), qPrintable(text));
    for (const QString &part : hidden)
        QVERIFY2(!text.contains(part), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestQueryLogText)
#include "tst_querylogtext.moc"
