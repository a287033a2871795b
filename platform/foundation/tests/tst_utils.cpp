#include "headportraitutil.h"
#include "tempappenvironment.h"
#include "versionutil.h"

#include <QImage>
#include <QtTest>

class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void compareVersions_data();
    void compareVersions();
    void offeredVersions_data();
    void offeredVersions();
    void roundPortrait();
};

void TestUtils::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("equal") << "1.2.3" << "1.2.3" << 0;
    QTest::newRow("numeric not text") << "1.10.0" << "1.9.9" << 1;
    QTest::newRow("missing part") << "2.0" << "2.0.0" << 0;
    QTest::newRow("older") << "2.0.1" << "2.1" << -1;
    QTest::newRow("prefix v") << "v3.1" << "3.0.9" << 1;
}

void TestUtils::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(VersionUtil::compare(a, b), expected);
}

void TestUtils::offeredVersions_data()
{
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("latest");
    QTest::newRow("nothing known") << QVariantMap() << true << true;
    QTest::newRow("up to date") << QVariantMap{{"minVersion", "1.0.0"}, {"targetVersion", "2.5.0"}} << true << true;
    QTest::newRow("newer offered") << QVariantMap{{"minVersion", "1.0.0"}, {"targetVersion", "2.6.0"}} << true << false;
    QTest::newRow("below minimum") << QVariantMap{{"minVersion", "2.5.1"}, {"maxVersion", "3.0"}} << false << false;
    QTest::newRow("upgrade flag") << QVariantMap{{"isUpgrade", true}} << true << false;
    QTest::newRow("mini spelling") << QVariantMap{{"miniVersion", "2.6"}} << false << true;
    // The older check names the offered version "versionCode".
    QTest::newRow("older check, newer offered") << QVariantMap{{"miniVersion", "2.0"}, {"versionCode", "2.5.1"}} << true
                                                << false;
    QTest::newRow("older check, up to date") << QVariantMap{{"miniVersion", "2.0"}, {"versionCode", "2.5.0"}} << true
                                             << true;
}

void TestUtils::offeredVersions()
{
    QFETCH(QVariantMap, info);
    QFETCH(bool, valid);
    QFETCH(bool, latest);
    TempAppEnvironment env;
    QVERIFY(env.writeFile("config/config.ini", "[AppInfo]\nversion=2.5.0\n"));
    VersionUtil::setVersionInfo(info);
    QCOMPARE(VersionUtil::isValidVersion(), valid);
    QCOMPARE(VersionUtil::isLatestVersion(), latest);
    VersionUtil::setVersionInfo({});
}

void TestUtils::roundPortrait()
{
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::red);
    const QImage round = HeadPortraitUtil::pixmapToRound(QPixmap::fromImage(source), 10).toImage();
    QCOMPARE(round.size(), QSize(20, 20));
    QCOMPARE(qAlpha(round.pixel(0, 0)), 0);           // corner outside the circle
    QCOMPARE(QColor(round.pixel(10, 10)), QColor(Qt::red));  // centre covered
    QVERIFY(HeadPortraitUtil::pixmapToRound(QPixmap(), 10).isNull());
    QVERIFY(HeadPortraitUtil::pixmapToRound(QPixmap::fromImage(source), 0).isNull());
}

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
