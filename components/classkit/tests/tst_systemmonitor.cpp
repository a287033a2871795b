// The classroom's network and CPU indicator: its form before any value, the
// combined level of the send and receive levels with its word, colour and
// icon, and the processor load's colour bands.

#include "classphasecontroller.h"
#include "systemmonitoringwidget.h"

#include <QLabel>
#include <QtTest>

namespace {

// Gives the whole style sheet, not just the path, since the tests compare it with the label's
// style sheet character by character. The name goes through fromUtf8 because the callers pass
// Chinese words.
QString icon(const char *name)
{
    return QStringLiteral("border-image:url(:/vureZiruroDedozoz/Resources/images/%1.png);").arg(QString::fromUtf8(name));
}

} // namespace

// Each test function makes its own widget, so no row sees a value set by another. Qt Test pairs a
// slot with the one of the same name plus "_data" and runs it once per row; renaming one means
// renaming both.
class TestSystemMonitor : public QObject
{
    Q_OBJECT

private slots:
    void beforeAnyValue();
    void networkQuality_data();
    void networkQuality();
    void cpuOccupy_data();
    void cpuOccupy();

private:
    // Looks a label up by object name among the widget's descendants. The callers use the result
    // unchecked, so a label renamed in the form must be renamed here too.
    static QLabel *label(SystemMonitoringWidget &monitor, const char *name)
    {
        return monitor.findChild<QLabel *>(QString::fromLatin1(name));
    }
};

void TestSystemMonitor::beforeAnyValue()
{
    SystemMonitoringWidget monitor;
    QCOMPARE(monitor.size(), QSize(380, 91));
    QVERIFY(monitor.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(monitor.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(label(monitor, "label")->text(), QStringLiteral("网络："));
    QCOMPARE(label(monitor, "label_3")->text(), QStringLiteral("cpu占用："));
    QCOMPARE(label(monitor, "labelNetworkQuality")->text(), QStringLiteral("-"));
    // The comparison is case-sensitive: the starting colour is written in lower case, while the
    // colours set with a value are in upper case.
    QCOMPARE(label(monitor, "labelNetworkQuality")->styleSheet(), QStringLiteral("color:#67c23a;"));
    QCOMPARE(label(monitor, "labelCpuOccupy")->text(), QStringLiteral("-"));
    QCOMPARE(label(monitor, "labelCpuOccupy")->styleSheet(), QStringLiteral("color:#67c23a;"));
    // No icon is set until a level arrives.
    QCOMPARE(label(monitor, "label_2")->styleSheet(), QString());
}

// The rows fix one rule: if either level is 0 the larger counts, otherwise the smaller. So (0, 3)
// gives 3, (2, 5) gives 2, and (-1, 3) gives -1 because neither side is 0. The styles are exact
// texts, so a missing semicolon, as at level 6, is part of what is expected.
void TestSystemMonitor::networkQuality_data()
{
    QTest::addColumn<int>("tx");
    QTest::addColumn<int>("rx");
    QTest::addColumn<int>("combined");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("icon");
    QTest::newRow("(0, 0)") << 0 << 0 << 0 << "未知" << "color:#CCCCCC" << icon("未知");
    QTest::newRow("(0, 3)") << 0 << 3 << 3 << "一般" << "color:#67C23A;" << icon("一般");
    QTest::newRow("(3, 0)") << 3 << 0 << 3 << "一般" << "color:#67C23A;" << icon("一般");
    QTest::newRow("(2, 5)") << 2 << 5 << 2 << "较好" << "color:#67C23A;" << icon("较好");
    QTest::newRow("(7, 1)") << 7 << 1 << 1 << "极好" << "color:#67C23A;" << icon("极好");
    QTest::newRow("(4, 4)") << 4 << 4 << 4 << "较差" << "color:#FFB000;" << icon("较差");
    QTest::newRow("(5, 6)") << 5 << 6 << 5 << "非常差" << "color:#FFB000;" << icon("非常差");
    QTest::newRow("(0, 6)") << 0 << 6 << 6 << "极差" << "color:#FFB000" << icon("极差");
    QTest::newRow("(7, 7)") << 7 << 7 << 7 << "未知" << "color:#CCCCCC" << icon("未知");
    QTest::newRow("(8, 8)") << 8 << 8 << 8 << "检测中" << "color:#CCCCCC" << icon("检测中");
    QTest::newRow("(9, 12)") << 9 << 12 << 9 << "无网络" << "color:#CCCCCC" << icon("无网络");
    QTest::newRow("(-1, 3): the negative one") << -1 << 3 << -1 << "无网络" << "color:#CCCCCC" << icon("无网络");
    // A cloud out of reach reports a level below the scale on both sides.
    QTest::newRow("(-1, -1): out of reach") << -1 << -1 << -1 << "无网络" << "color:#CCCCCC" << icon("无网络");
    // A 0 on one side selects the larger even against a negative level: -1 and 0 give 0.
    QTest::newRow("(-1, 0): the larger") << -1 << 0 << 0 << "未知" << "color:#CCCCCC" << icon("未知");
}

void TestSystemMonitor::networkQuality()
{
    QFETCH(int, tx);
    QFETCH(int, rx);
    QFETCH(int, combined);
    QFETCH(QString, word);
    QFETCH(QString, style);
    // This local hides the icon() helper for the rest of the function.
    QFETCH(QString, icon);
    // Checks the rule without a widget first; a failure here ends the row before the display is
    // looked at.
    QCOMPARE(ClassPhaseController::combinedQuality(tx, rx), combined);
    SystemMonitoringWidget monitor;
    monitor.setNetworkQuality(tx, rx);
    QCOMPARE(monitor.networkQuality(), combined);
    QCOMPARE(label(monitor, "labelNetworkQuality")->text(), word);
    QCOMPARE(label(monitor, "labelNetworkQuality")->styleSheet(), style);
    QCOMPARE(label(monitor, "label_2")->styleSheet(), icon);
    // The icon is one the client's images hold.
    const QString image = QStringLiteral(":/vureZiruroDedozoz/Resources/images/%1.png").arg(word);
    // The style sheet comparison passes even when the picture is missing from the resources, so
    // the file is looked up as well.
    QVERIFY2(QFile::exists(image), qPrintable(image));
    // The combined level given as it is shows the same.
    SystemMonitoringWidget other;
    // A fresh widget, so the word can't be left over from the levels set above.
    other.showNetworkQuality(combined);
    QCOMPARE(other.networkText(), word);
}

// The rows sit on both sides of each limit: 59 is still green and 60 amber, 79 still amber and 80
// red.
void TestSystemMonitor::cpuOccupy_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::newRow("45") << 45 << "45%" << "color:#67C23A;";
    QTest::newRow("59") << 59 << "59%" << "color:#67C23A;";
    QTest::newRow("60") << 60 << "60%" << "color:#FFB000;";
    QTest::newRow("79") << 79 << "79%" << "color:#FFB000;";
    QTest::newRow("80") << 80 << "80%" << "color:#FF615A;";
    QTest::newRow("100") << 100 << "100%" << "color:#FF615A;";
}

void TestSystemMonitor::cpuOccupy()
{
    QFETCH(int, percent);
    QFETCH(QString, text);
    QFETCH(QString, style);
    SystemMonitoringWidget monitor;
    monitor.setCpuOccupy(percent);
    QCOMPARE(monitor.cpuText(), text);
    QCOMPARE(label(monitor, "labelCpuOccupy")->styleSheet(), style);
}

QTEST_MAIN(TestSystemMonitor)
#include "tst_systemmonitor.moc"
