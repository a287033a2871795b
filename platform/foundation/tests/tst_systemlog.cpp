#include "tempappenvironment.h"
#include "path.h"
#include "systemlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

class TestSystemLog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void oneFilePerRunNamedAfterAppAndTime();
    void linesCarryTimeAndLevel();
    void secretsAreMasked_data();
    void secretsAreMasked();
    void harmlessTextIsKept_data();
    void harmlessTextIsKept();
    void registeredSecretIsMaskedAnywhere();
    void aMaskedLineIsTakenAsGiven();
    void textIsWrittenAsUtf8_data();
    void textIsWrittenAsUtf8();
    void levelSettingFiltersBeforeArgumentsAreBuilt_data();
    void levelSettingFiltersBeforeArgumentsAreBuilt();
};

Q_LOGGING_CATEGORY(lcLevelTest, "tamso.systemlogtest")

namespace {
int g_built = 0;
QString built(const char *text)
{
    ++g_built;
    return QString::fromLatin1(text);
}
} // namespace

void TestSystemLog::cleanup()
{
    SystemLog::Instance().shutdown();
    QLoggingCategory::setFilterRules(QString());
}

void TestSystemLog::oneFilePerRunNamedAfterAppAndTime()
{
    TempAppEnvironment env;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(SystemLog::Instance().InitLog());
    const QString path = SystemLog::Instance().logFilePath();
    QCOMPARE(QFileInfo(path).absolutePath(), env.appDir() + "/log");
    const QRegularExpression name(QStringLiteral("^%1_(\\d+)\\.log$").arg(QCoreApplication::applicationName()));
    const auto match = name.match(QFileInfo(path).fileName());
    QVERIFY2(match.hasMatch(), qPrintable(path));
    QVERIFY(match.captured(1).toLongLong() >= before);
    QCOMPARE(qApp->property("logFileNamePath").toString(), path);
    QCOMPARE(qApp->property("logFile").toString(), path);

    // Calling again keeps the same file.
    QVERIFY(SystemLog::Instance().InitLog());
    QCOMPARE(SystemLog::Instance().logFilePath(), path);
}

void TestSystemLog::linesCarryTimeAndLevel()
{
    TempAppEnvironment env;
    QVERIFY(SystemLog::Instance().InitLog());
    qDebug() << "plain debug line";
    qWarning("a warning %d", 42);
    qCritical("critical text");
    SystemLog::flush();
    QFile f(SystemLog::Instance().logFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QRegularExpression stamp("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} \\[(\\w+)\\] ");
    QCOMPARE(stamp.match(lines.at(0)).captured(1), QStringLiteral("debug"));
    QVERIFY(lines.at(0).contains("plain debug line"));
    QCOMPARE(stamp.match(lines.at(1)).captured(1), QStringLiteral("warning"));
    QVERIFY(lines.at(1).contains("a warning 42"));
    QCOMPARE(stamp.match(lines.at(2)).captured(1), QStringLiteral("critical"));
}

void TestSystemLog::secretsAreMasked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("secret");
    QTest::newRow("json lgtk") << R"(login {"lgtk":"AbC123tokenvalue","tmid":5})" << "AbC123tokenvalue";
    QTest::newRow("json spaced") << R"({ "rtcToken" : "006abcdefRTC" })" << "006abcdefRTC";
    QTest::newRow("json escaped quote") << R"({"userSig":"ab\"cdSIGVALUE"})" << "cdSIGVALUE";
    QTest::newRow("json number") << R"({"token": 9876543210})" << "9876543210";
    QTest::newRow("json in json") << R"({"jsonBytes":"{\"rtmToken\":\"RTMTOKENxyz\",\"a\":1}"})" << "RTMTOKENxyz";
    QTest::newRow("query") << "GET https://h/x?lessonId=3&lgtk=QUERYTOKEN99&b=2" << "QUERYTOKEN99";
    QTest::newRow("query signature") << "url?signature=SIGNED123&x=1" << "SIGNED123";
    QTest::newRow("key colon") << "privateMapKey: PMK_secret_value end" << "PMK_secret_value";
    QTest::newRow("key equals") << "appSecret=0123456789abcdef0123456789abcdef" << "0123456789abcdef0123456789abcdef";
    QTest::newRow("tencentUserSig") << "tencentUserSig = eJw1abc*-def" << "eJw1abc*-def";
    QTest::newRow("secret word") << "secret: hunter2hunter2" << "hunter2hunter2";
    QTest::newRow("bearer") << "Authorization: Bearer eyJhbGciOi.payload.sig" << "eyJhbGciOi.payload.sig";
    QTest::newRow("assistant token") << R"({"rtcTokenSec":"SECONDROOMTOKEN"})" << "SECONDROOMTOKEN";
}

void TestSystemLog::secretsAreMasked()
{
    QFETCH(QString, line);
    QFETCH(QString, secret);
    const QString masked = SystemLog::redact(line);
    QVERIFY2(!masked.contains(secret), qPrintable(masked));
    QVERIFY2(masked.contains(SystemLog::kMask), qPrintable(masked));

    // The same through the message handler into the file.
    TempAppEnvironment env;
    QVERIFY(SystemLog::Instance().InitLog());
    qWarning().noquote() << line;
    SystemLog::flush();
    QFile f(SystemLog::Instance().logFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    QVERIFY(!written.contains(secret));
    QVERIFY(written.contains(SystemLog::kMask));
}

void TestSystemLog::textIsWrittenAsUtf8_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ASCII") << "plain line" << "plain line";
    QTest::newRow("mixed") << QStringLiteral("课程 lesson é € 中 end") << QStringLiteral("课程 lesson é € 中 end");
    QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b");
    QTest::newRow("lone surrogate") << QString("x") + QChar(0xD83D) + "y" << QString("x") + QChar(0xFFFD) + "y";
    QTest::newRow("surrogate at the end") << QString("x") + QChar(0xDC00) << QString("x") + QChar(0xFFFD);
}

void TestSystemLog::textIsWrittenAsUtf8()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);

    TempAppEnvironment env;
    QVERIFY(SystemLog::Instance().InitLog());
    qWarning().noquote() << line;
    SystemLog::flush();
    QFile f(SystemLog::Instance().logFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    QVERIFY2(written.contains("[warning] " + expected + "\n"), qPrintable(written));
}

void TestSystemLog::harmlessTextIsKept_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("url property") << "videoTokenUrl=https://svc/x signInUrl: https://svc/y";
    QTest::newRow("json") << R"({"lessonId":12,"name":"math","tokenUrl":"u"})";
    QTest::newRow("prose") << "the user signed in; design ok";
}

void TestSystemLog::harmlessTextIsKept()
{
    QFETCH(QString, line);
    QCOMPARE(SystemLog::redact(line), line);
}

void TestSystemLog::registeredSecretIsMaskedAnywhere()
{
    TempAppEnvironment env;
    const QString token = QStringLiteral("Tk/9+zz=plain");
    SystemLog::registerSecret(token);
    QVERIFY(SystemLog::Instance().InitLog());
    qDebug().noquote() << "free text with" << token << "and encoded"
                       << QString::fromLatin1(QUrl::toPercentEncoding(token));
    SystemLog::flush();
    QFile f(SystemLog::Instance().logFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    QVERIFY2(!written.contains(token), qPrintable(written));
    QVERIFY(!written.contains(QString::fromLatin1(QUrl::toPercentEncoding(token))));
    QCOMPARE(written.count(SystemLog::kMask), 2);
    SystemLog::unregisterSecret(token);
    QCOMPARE(SystemLog::redact("x " + token), "x " + token);
}

// A caller that masked its text already (the page queries' log) hands it over as it
// is: the handler does not scan it again, so a text the caller let through stays
// as it was, while the next plain line on the same thread is masked as always.
void TestSystemLog::aMaskedLineIsTakenAsGiven()
{
    TempAppEnvironment env;
    QVERIFY(SystemLog::Instance().InitLog());
    const QString given = QStringLiteral("query text: token=kept-as-the-caller-gave-it");
    QVERIFY(SystemLog::redact(given) != given);
    SystemLog::writeMasked(QtWarningMsg, "tamso.systemlogtest", given);
    qWarning().noquote() << given;
    SystemLog::flush();
    QFile f(SystemLog::Instance().logFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).endsWith(" [warning] " + given), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(" [warning] " + SystemLog::redact(given)), qPrintable(lines.at(1)));
    // The first line holds what a log must not: the file is not kept.
    f.close();
    const QString path = SystemLog::Instance().logFilePath();
    SystemLog::Instance().shutdown();
    QVERIFY(QFile::remove(path));
}

void TestSystemLog::levelSettingFiltersBeforeArgumentsAreBuilt_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("argumentsBuilt");
    QTest::newRow("debug") << "debug" << QStringList{"debug", "info", "warning", "critical"} << 5;
    QTest::newRow("info") << "Info" << QStringList{"info", "warning", "critical"} << 4;
    QTest::newRow("warning") << "warning" << QStringList{"warning", "critical"} << 3;
    QTest::newRow("critical") << "critical" << QStringList{"critical"} << 2;
}

void TestSystemLog::levelSettingFiltersBeforeArgumentsAreBuilt()
{
    QFETCH(QString, level);
    QFETCH(QStringList, written);
    QFETCH(int, argumentsBuilt);
    TempAppEnvironment env;
    QVERIFY(!SystemLog::setLevel(QStringLiteral("loud")));
    QVERIFY(SystemLog::setLevel(level));
    QVERIFY(SystemLog::Instance().InitLog());
    g_built = 0;
    qCDebug(lcLevelTest) << built("debug");
    qCInfo(lcLevelTest) << built("info");
    qCWarning(lcLevelTest) << built("warning");
    qCCritical(lcLevelTest) << built("critical");
    qDebug() << built("plain debug"); // Qt's default category follows the setting too
    SystemLog::flush();
    QCOMPARE(g_built, argumentsBuilt);
    QFile f(SystemLog::Instance().logFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList levels;
    const QRegularExpression stamp("\\[(\\w+)\\] \"(\\w+)\"$");
    for (const QString &line : lines) {
        const auto match = stamp.match(line);
        if (match.hasMatch() && match.captured(1) == match.captured(2))
            levels << match.captured(1);
    }
    QCOMPARE(levels, written);
}

QTEST_MAIN(TestSystemLog)
#include "tst_systemlog.moc"
