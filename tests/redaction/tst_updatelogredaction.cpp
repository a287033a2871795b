// The table of secrets through the updater's log: its message handler writes each
// sample line, the file is read back, and no secret may be in it while the rest of
// the line is.

#include "messagehandler.h"
#include "redactiontable.h"
#include "secretmatcher.h"
#include "tempappenvironment.h"

#include <QFile>
#include <QtTest>

using namespace updater;

class TestUpdateLogRedaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void theUpdaterWritesNoSecret_data();
    void theUpdaterWritesNoSecret();

private:
    QString written() const;

    TempAppEnvironment m_env;
    QString m_logFile;
    QtMessageHandler m_previous = nullptr;
};

void TestUpdateLogRedaction::initTestCase()
{
    // The order of setup matters: the secrets are registered and the log path is set before the
    // handler is installed, so no message reaches the handler without them.
    QVERIFY(m_env.isValid());
    SecretMatcher::registerSecret(QLatin1String(RedactionTable::kRegisteredToken));
    SecretMatcher::registerSecret(QLatin1String(RedactionTable::kLongerRegisteredToken));
    m_logFile = m_env.filePath(QStringLiteral("log/update_1.log"));
    qApp->setProperty("logFileNamePath", m_logFile);
    // The handler in place until now is kept so that cleanupTestCase() can put it back.
    m_previous = qInstallMessageHandler(MessageHandler::outputMessage);
}

void TestUpdateLogRedaction::cleanupTestCase()
{
    // The handler goes first, so that no message reaches it once the path and the secrets are
    // withdrawn.
    qInstallMessageHandler(m_previous);
    qApp->setProperty("logFileNamePath", QVariant());
    SecretMatcher::unregisterSecret(QLatin1String(RedactionTable::kRegisteredToken));
    SecretMatcher::unregisterSecret(QLatin1String(RedactionTable::kLongerRegisteredToken));
}

void TestUpdateLogRedaction::theUpdaterWritesNoSecret_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("line");
    const QVector<QPair<QString, QString>> table = RedactionTable::rows();
    for (int row = 0; row < table.size(); ++row) {
        // The row is named by its untagged line, passed through "%s" so that a percent sign in it
        // is not read as a format. The row number goes into the tag.
        QTest::addRow("%s", qPrintable(table.at(row).second))
            << table.at(row).first << RedactionTable::taggedLine(row, table.at(row).second);
    }
}

void TestUpdateLogRedaction::theUpdaterWritesNoSecret()
{
    QFETCH(QString, secret);
    QFETCH(QString, line);
    // Written when the call returns.
    qDebug().noquote() << line;
    // The whole file is read, so a secret that an earlier row left in it fails this row too.
    const QString text = written();
    // This check gives the next one its meaning: written() returns an empty string when the file
    // cannot be opened, and an empty text contains no secret.
    QVERIFY2(text.contains(RedactionTable::tagOf(line)), qPrintable(line));
    QVERIFY2(!text.contains(secret), qPrintable(text.right(400)));
}

QString TestUpdateLogRedaction::written() const
{
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QTEST_GUILESS_MAIN(TestUpdateLogRedaction)
#include "tst_updatelogredaction.moc"
