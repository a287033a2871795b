// The browser's log file: what a page logs reaches it masked, and from 10 MiB on the
// file is moved aside and begun anew.

#include "qcefsetting.h"
#include "testhttpserver.h"
#include "webviewtesthelpers.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr qint64 kTenMebibytes = 10485760;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestQCefLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen());
        m_server.setFileReply("/page.html",
                              "<!doctype html><script>console.error('sign=S1gnValue signature: \"S1gnature\" "
                              "{\\\"tencentIMSig\\\":\\\"IMS1g\\\"} Authorization: Bearer B3arer.x page done');"
                              "</script>",
                              "text/html");
    }
    void cleanup() { QCefSetting::setLogfile(QString()); }

    void aPageLineReachesTheFileMasked()
    {
        const QString log = m_dir.filePath("masked.log");
        QCefSetting::setLogfile(log);
        RecordingView view;
        QVERIFY(view.loadAndWait(m_server.url("/page.html").toString()));
        // Written by the log's own thread, in a moment.
        QTRY_VERIFY(fileBytes(log).contains("page done"));
        QCefSetting::setLogfile(QString());
        const QByteArray text = fileBytes(log);
        QVERIFY2(text.contains("load end 200"), text.constData());
        for (const char *secret : {"S1gnValue", "S1gnature", "IMS1g", "B3arer"})
            QVERIFY2(!text.contains(secret), text.constData());
    }

    void aFullFileIsMovedAside_data()
    {
        QTest::addColumn<qint64>("existingBytes");
        QTest::addColumn<int>("linesBeforeTheMove");
        QTest::newRow("at 10 MiB: moved before the first line") << kTenMebibytes << 0;
        QTest::newRow("one byte short: moved after the first line") << kTenMebibytes - 1 << 1;
    }
    void aFullFileIsMovedAside()
    {
        QFETCH(qint64, existingBytes);
        QFETCH(int, linesBeforeTheMove);
        QTemporaryDir folder(m_dir.filePath("rollXXXXXX"));
        const QString log = folder.filePath("cef.log");
        const QString aside = folder.filePath("cef.1.log");
        // A file kept from an earlier run, and an older one moved aside before it.
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(existingBytes));
        file.close();
        QFile older(aside);
        QVERIFY(older.open(QIODevice::WriteOnly));
        QVERIFY(older.write("older\n") > 0);
        older.close();

        QCefSetting::setLogfile(log);
        RecordingView view;
        QVERIFY(view.loadAndWait(m_server.url("/page.html").toString()));
        QTRY_VERIFY(fileBytes(aside).contains("page done") || fileBytes(log).contains("page done"));
        QCefSetting::setLogfile(QString());

        // The full file replaced the older one, with what came before the move.
        const QByteArray moved = fileBytes(aside);
        QVERIFY(moved.size() >= existingBytes);
        QVERIFY(!moved.startsWith("older"));
        QCOMPARE(int(moved.mid(int(existingBytes)).count('\n')), linesBeforeTheMove);
        // The rest begins a new file.
        const QByteArray fresh = fileBytes(log);
        QVERIFY(fresh.size() < 10000);
        QVERIFY(fresh.contains("load end 200") || moved.contains("load end 200"));
        QVERIFY(fresh.contains("page done") || moved.contains("page done"));
        QVERIFY(!fresh.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    TestHttpServer m_server;
};

WEBVIEW_TEST_MAIN(TestQCefLog)
#include "tst_qceflog.moc"
