// The classroom's network and CPU indicator: its word, colour and icon for
// each pair of qualities the engines report, a cloud out of reach as "无网络",
// and the processor load's colour by its size.

#include "systemmonitoringwidget.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

// Gives each test a new SystemMonitoringWidget, feeds it one value or one pair, and reads the
// result back through the text getters and the style sheets of its named labels. Style sheets are
// compared as exact strings, so letter case and a trailing semicolon count.
class TestSystemMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beforeTheFirstValues()
    {
        SystemMonitoringWidget monitor;
        QCOMPARE(monitor.size(), QSize(SystemMonitoringWidget::kWidth, SystemMonitoringWidget::kHeight));
        QCOMPARE(monitor.qualityText(), QStringLiteral("-"));
        QCOMPARE(monitor.cpuText(), QStringLiteral("-"));
        QCOMPARE(monitor.findChild<QLabel *>(QStringLiteral("label_2"))->styleSheet(), QString());
        // The starting colour is written in lower case, unlike the measured ones below, so this
        // also shows that no measurement has been applied yet.
        QCOMPARE(monitor.findChild<QLabel *>(QStringLiteral("labelNetworkQuality"))->styleSheet(), QStringLiteral("color:#67c23a;"));
        QVERIFY(monitor.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(monitor.testAttribute(Qt::WA_TranslucentBackground));
    }

    // The lower positive value of the pair wins: 2 and 5 give the word for 2. A zero is passed
    // over if the other side has a positive value, so 0 and 3 give 3. With -1 and 0 nothing
    // positive is left and the word is "未知", whereas two negatives mean no network.
    void networkQuality_data()
    {
        QTest::addColumn<int>("tx");
        QTest::addColumn<int>("rx");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("style");
        QTest::newRow("nothing measured") << 0 << 0 << "未知" << "color:#CCCCCC";
        QTest::newRow("receive only") << 0 << 3 << "一般" << "color:#67C23A;";
        QTest::newRow("send only") << 3 << 0 << "一般" << "color:#67C23A;";
        QTest::newRow("the better of both") << 2 << 5 << "较好" << "color:#67C23A;";
        QTest::newRow("unsupported and excellent") << 7 << 1 << "极好" << "color:#67C23A;";
        QTest::newRow("poor") << 4 << 4 << "较差" << "color:#FFB000;";
        QTest::newRow("down") << 6 << 6 << "极差" << "color:#FFB000";
        QTest::newRow("detecting") << 8 << 8 << "检测中" << "color:#CCCCCC";
        QTest::newRow("beyond the scale") << 9 << 12 << "无网络" << "color:#CCCCCC";
        QTest::newRow("cloud out of reach") << -1 << -1 << "无网络" << "color:#CCCCCC";
        QTest::newRow("negative and zero") << -1 << 0 << "未知" << "color:#CCCCCC";
    }

    void networkQuality()
    {
        QFETCH(int, tx);
        QFETCH(int, rx);
        QFETCH(QString, word);
        QFETCH(QString, style);
        SystemMonitoringWidget monitor;
        monitor.setNetworkQuality(tx, rx);
        QCOMPARE(monitor.qualityText(), word);
        QCOMPARE(monitor.findChild<QLabel *>(QStringLiteral("labelNetworkQuality"))->styleSheet(), style);
        // The icon file carries the same name as the word, so a changed word needs a resource of
        // the new name.
        const QString icon = QStringLiteral("border-image:url(:/vureZiruroDedozoz/Resources/images/%1.png);").arg(word);
        QCOMPARE(monitor.findChild<QLabel *>(QStringLiteral("label_2"))->styleSheet(), icon);
        // A style sheet naming a missing image would still compare equal, so the resource itself
        // is looked up too.
        QVERIFY2(QFile::exists(QStringLiteral(":/vureZiruroDedozoz/Resources/images/%1.png").arg(word)), qPrintable(word));
    }

    // Tries both sides of the limits: 60 is the first amber value and 80 the first red one.
    void cpuLoad_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("style");
        QTest::newRow("59") << 59 << "color:#67C23A;";
        QTest::newRow("60") << 60 << "color:#FFB000;";
        QTest::newRow("79") << 79 << "color:#FFB000;";
        QTest::newRow("80") << 80 << "color:#FF615A;";
        QTest::newRow("100") << 100 << "color:#FF615A;";
    }

    void cpuLoad()
    {
        QFETCH(int, percent);
        QFETCH(QString, style);
        SystemMonitoringWidget monitor;
        monitor.setCpuOccupy(percent);
        QCOMPARE(monitor.cpuText(), QStringLiteral("%1%").arg(percent));
        QCOMPARE(monitor.findChild<QLabel *>(QStringLiteral("labelCpuOccupy"))->styleSheet(), style);
    }
};

QTEST_MAIN(TestSystemMonitor)
#include "tst_systemmonitor.moc"
