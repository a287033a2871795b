// placeholder, filled below
#include <QTest>
class TestQCefDownload : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestQCefDownload)
#include "tst_qcefdownload.moc"
