// One table of secrets, run through every log writer of the product: each writer gets
// each sample line, its files are read back, and no secret may be in them while the
// rest of the line is. A further writer is one entry of writers().

#include "mediabridge.h"
#include "querylogtext.h"
#include "secretmatcher.h"
#include "systemlog.h"
#include "tempappenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtTest>

#include <functional>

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

const QVector<LogWriter> &writers()
{
    static QString mediabridgeFolder;
    static int mediabridgeMarks = 0;
    static QString queryLogPath;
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
    };
    return list;
}

const char kRegisteredToken[] = "Reg1stered/Login+Token=";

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
    SecretMatcher::registerSecret(QLatin1String(kRegisteredToken));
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
    SecretMatcher::unregisterSecret(QLatin1String(kRegisteredToken));
}

void TestLogRedaction::noWriterWritesASecret_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("line");

    // (secret, sample line); every line carries the tag "row<n>x" that must reach the file.
    QVector<QPair<QString, QString>> table;
    const char *const keys[] = {
        "lgtk", "token", "rtcToken", "rtcTokenSec", "rtmToken", "rtmTokenSec", "reportToken",
        "appSecret", "userSig", "tencentUserSig", "privateMapKey", "password", "sig", "sign",
        "signature", "authorization", "tencentSign", "tencentIMSig", "appId", "tencentSdkAppId",
        "tencentIMAppId",
    };
    for (const char *key : keys) {
        const QString value = QStringLiteral("V4lue-of-%1").arg(QLatin1String(key));
        table.append({value, QStringLiteral(R"({"%1":"%2","lessonId":7,"tag":"@"})").arg(key, value)});
        table.append({value, QStringLiteral(R"({"jsonBytes":"{\"%1\":\"%2\",\"a\":1}","tag":"@"})").arg(key, value)});
        table.append({value, QStringLiteral("GET https://svc.example/x?lessonId=3&%1=%2&tag=@").arg(key, value)});
        table.append({value, QStringLiteral("%1: %2 tag @").arg(key, value)});
    }
    table.append({QStringLiteral("9876543210"), QStringLiteral(R"({"tencentSdkAppId": 9876543210, "tag":"@"})")});
    table.append({QStringLiteral("SIGVALUE"), QStringLiteral(R"({"user\u0053ig":"SIGVALUE","tag":"@"})")});
    table.append({QStringLiteral("SIGVALUE"), QStringLiteral(R"({"userSig":"SIGVALUE)")});
    table.append({QStringLiteral("eyJhbGciOi.payload.sig"), QStringLiteral("Authorization: Bearer eyJhbGciOi.payload.sig @")});
    table.append({QLatin1String(kRegisteredToken), QStringLiteral("free text with %1 @").arg(kRegisteredToken)});
    table.append({QString::fromLatin1(QUrl::toPercentEncoding(kRegisteredToken)),
                  QStringLiteral("https://chat.example/?t=%1&tag=@")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(kRegisteredToken)))});

    for (int w = 0; w < writers().size(); ++w) {
        for (int row = 0; row < table.size(); ++row) {
            QString line = table.at(row).second;
            // The cut-short text has no room for a tag after it: it goes in front.
            const QString tag = QStringLiteral("row%1x").arg(row);
            line = line.contains(QLatin1Char('@')) ? line.replace(QLatin1Char('@'), tag) : tag + QLatin1Char(' ') + line;
            QTest::addRow("%s: %s", writers().at(w).name, qPrintable(table.at(row).second))
                << w << table.at(row).first << line;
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
    const QString tag = QRegularExpression(QStringLiteral("row\\d+x")).match(line).captured();
    QVERIFY2(written.contains(tag), qPrintable(line));
    QVERIFY2(!written.contains(secret), qPrintable(written.right(400)));
}

QTEST_GUILESS_MAIN(TestLogRedaction)
#include "tst_logredaction.moc"
