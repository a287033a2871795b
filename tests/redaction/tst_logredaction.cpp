// One table of secrets, run through every log writer of the product: each writer gets
// each sample line, its files are read back, and no secret may be in them while the
// rest of the line is. A further writer is one entry of writers().

#include "mediabridge.h"
#include "qcefsetting.h"
#include "qcefview.h"
#include "querylogtext.h"
#include "redactiontable.h"
#include "secretmatcher.h"
#include "systemlog.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A writer of log files: started once in a folder of its own; write() returns once the
// line is in a file of that folder.
struct LogWriter
{
    const char *name;
    std::function<bool(const QString &folder)> start;
    std::function<bool(const QString &line)> write;
    std::function<void()> stop;
};

QByteArray folderText(const QString &folder)
{
    QByteArray text;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

bool folderHas(const QString &folder, const QString &text)
{
    return QTest::qWaitFor([&] { return QString::fromUtf8(folderText(folder)).contains(text); }, 5000);
}

const QVector<LogWriter> &writers()
{
    static QString mediabridgeFolder;
    static int mediabridgeMarks = 0;
    static QString queryLogPath;
    static QString pageLogFolder;
    static std::unique_ptr<TestHttpServer> pageServer;
    static std::unique_ptr<QCefView> pageView;
    static const QVector<LogWriter> list{
        {"run log",
         [](const QString &folder) { return SystemLog::Instance().InitLog(folder); },
         [](const QString &line) {
             qWarning().noquote() << line;
             SystemLog::flush();
             return true;
         },
         [] { SystemLog::Instance().shutdown(); }},
        // Mediabridge logs the request texts of its operations through its own writer
        // thread; a mark after the line shows when the line is on disk.
        {"Mediabridge log",
         [](const QString &folder) {
             mediabridgeFolder = folder;
             const QByteArray request =
                 QJsonDocument(QJsonObject{{"logPath", folder}, {"tmLogLevel", 0}}).toJson(QJsonDocument::Compact);
             return Mediabridge::GetInstance()->Initialize(request.constData()) == 0;
         },
         [](const QString &line) {
             Mediabridge::GetInstance()->ExitRoom(line.toUtf8().constData());
             const QByteArray mark = "{\"mark\":" + QByteArray::number(++mediabridgeMarks) + "}";
             Mediabridge::GetInstance()->ExitRoom(mark.constData());
             return QTest::qWaitFor([&] { return folderText(mediabridgeFolder).contains(mark); }, 5000);
         },
         [] { Mediabridge::DestroyInstance(); }},
        // The page queries' log text. Its lines go on into the run log, which masks
        // again; here they are written as they leave QueryLogText, so the row shows its
        // own masking. A line stands for a query's text.
        {"query log",
         [](const QString &folder) {
             queryLogPath = folder + QStringLiteral("/queries.log");
             return true;
         },
         [](const QString &line) {
             QFile file(queryLogPath);
             if (!file.open(QIODevice::Append))
                 return false;
             return file.write(QueryLogText::redacted(line).toUtf8() + '\n') > 0;
         },
         [] {}},
        // The browser's log, as a page's console message reaches it: a line is a
        // message the page logs.
        {"browser-page log",
         [](const QString &folder) {
             pageLogFolder = folder;
             QCefSetting::setLogfile(folder + QStringLiteral("/cef.log"));
             pageServer = std::make_unique<TestHttpServer>();
             pageServer->setFileReply(QStringLiteral("/page.html"), "<!DOCTYPE html><title>log</title>", "text/html");
             if (!pageServer->listen())
                 return false;
             pageView = std::make_unique<QCefView>();
             pageView->navigateToUrl(pageServer->url(QStringLiteral("/page.html")).toString());
             return QTest::qWaitFor([] { return pageView->page()->title() == QLatin1String("log"); }, 30000);
         },
         [](const QString &line) {
             const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{line}).toJson(QJsonDocument::Compact));
             pageView->page()->runJavaScript(QStringLiteral("console.error(%1[0])").arg(literal));
             return folderHas(pageLogFolder, RedactionTable::tagOf(line));
         },
         [] {
             pageView.reset();
             pageServer.reset();
             QCefSetting::setLogfile(QString());
         }},
    };
    return list;
}

} // namespace

class TestLogRedaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noWriterWritesASecret_data();
    void noWriterWritesASecret();

private:
    TempAppEnvironment m_env;
    QStringList m_folders;
};

void TestLogRedaction::initTestCase()
{
    QVERIFY(m_env.isValid());
    SecretMatcher::registerSecret(QLatin1String(RedactionTable::kRegisteredToken));
    SecretMatcher::registerSecret(QLatin1String(RedactionTable::kLongerRegisteredToken));
    for (const LogWriter &writer : writers()) {
        const QString folder = m_env.filePath(QStringLiteral("log/%1").arg(m_folders.size()));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY2(writer.start(folder), writer.name);
        m_folders << folder;
    }
}

void TestLogRedaction::cleanupTestCase()
{
    for (const LogWriter &writer : writers())
        writer.stop();
    SecretMatcher::unregisterSecret(QLatin1String(RedactionTable::kRegisteredToken));
    SecretMatcher::unregisterSecret(QLatin1String(RedactionTable::kLongerRegisteredToken));
}

void TestLogRedaction::noWriterWritesASecret_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("line");

    const QVector<QPair<QString, QString>> table = RedactionTable::rows();
    for (int w = 0; w < writers().size(); ++w) {
        for (int row = 0; row < table.size(); ++row) {
            QTest::addRow("%s: %s", writers().at(w).name, qPrintable(table.at(row).second))
                << w << table.at(row).first << RedactionTable::taggedLine(row, table.at(row).second);
        }
    }
}

void TestLogRedaction::noWriterWritesASecret()
{
    QFETCH(int, writer);
    QFETCH(QString, secret);
    QFETCH(QString, line);
    QVERIFY(writers().at(writer).write(line));
    const QString written = QString::fromUtf8(folderText(m_folders.at(writer)));
    QVERIFY2(written.contains(RedactionTable::tagOf(line)), qPrintable(line));
    QVERIFY2(!written.contains(secret), qPrintable(written.right(400)));
}

int main(int argc, char **argv)
{
    // The browser's log needs a page, and so the widgets' application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestLogRedaction test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logredaction.moc"
