/*
 * Checks that a login token can be sealed to text and opened again, and that text sealed under a
 * different key or changed afterwards stays closed. The tests reach the cipher through its shared
 * Instance() and look at the key file it keeps. init() gives each test a new TempAppEnvironment
 * and cleanup() drops it, so a test has to seal something before it can expect a key file.
 */
#include "logintokencipher.h"
#include "path.h"
#include "tempappenvironment.h"

#include <QFile>
#include <QtTest>

#include <memory>

class TestLoginTokenCipher : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TempAppEnvironment>(); QVERIFY(m_env->isValid()); }
    void cleanup() { m_env.reset(); }

    void sealThenOpenGivesTheToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("ascii") << "a1b2c3-login-token";
        QTest::newRow("empty") << "";
        QTest::newRow("utf8") << "令牌✓";
        QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    }
    void sealThenOpenGivesTheToken()
    {
        QFETCH(QString, token);
        QString sealed, opened, error;
        QVERIFY2(LoginTokenCipher::Instance().seal(token, sealed, error), qPrintable(error));
        QVERIFY(LoginTokenCipher::isSealed(sealed));
        // Every string contains the empty string, so this check would fail for the "empty" row
        // although nothing leaks.
        if (!token.isEmpty())
            QVERIFY(!sealed.contains(token));
        QVERIFY2(LoginTokenCipher::Instance().open(sealed, opened, error), qPrintable(error));
        QCOMPARE(opened, token);
    }

    void keyLivesInTheSettingsFolderOwnerOnly()
    {
        QString sealed, error;
        QVERIFY(LoginTokenCipher::Instance().seal(QStringLiteral("t"), sealed, error));
        const QString keyPath = LoginTokenCipher::keyFilePath();
        QVERIFY(keyPath.startsWith(PATH::Instance().usersDir()));
        QFile key(keyPath);
        QCOMPARE(key.size(), qint64(LoginTokenCipher::kKeyBytes));
        // Only the group and other bits are masked in; the owner's own bits may have any value.
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                      | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void eachSealUsesAFreshNonce()
    {
        QString first, second, error;
        QVERIFY(LoginTokenCipher::Instance().seal(QStringLiteral("same"), first, error));
        QVERIFY(LoginTokenCipher::Instance().seal(QStringLiteral("same"), second, error));
        QVERIFY(first != second);
    }

    void alteredTextDoesNotOpen()
    {
        QString sealed, opened, error;
        QVERIFY(LoginTokenCipher::Instance().seal(QStringLiteral("secret-token"), sealed, error));
        // The prefix "v1:" is three characters long, so mid(3) leaves just the Base64 part.
        QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
        // XOR with 1 always changes the byte, for example 0x41 to 0x40. The result is encoded as
        // valid Base64 again, so the refusal must come from the content and not from the encoding.
        raw[LoginTokenCipher::kNonceBytes] = char(raw[LoginTokenCipher::kNonceBytes] ^ 0x01);
        const QString altered = QStringLiteral("v1:") + QString::fromLatin1(raw.toBase64());
        QVERIFY(!LoginTokenCipher::Instance().open(altered, opened, error));
        QVERIFY(opened.isEmpty());
        QVERIFY(!LoginTokenCipher::Instance().open(QStringLiteral("v1:%%%"), opened, error));
        QVERIFY(!LoginTokenCipher::Instance().open(QStringLiteral("plain"), opened, error));
    }

    void anotherInstallationsKeyDoesNotOpen()
    {
        QString sealed, opened, error;
        QVERIFY(LoginTokenCipher::Instance().seal(QStringLiteral("secret-token"), sealed, error));
        // The first seal has left a key file, which is removed here. The first open then runs with
        // no key at all, and the second runs after another seal, so both cases are covered.
        QVERIFY(QFile::remove(LoginTokenCipher::keyFilePath()));
        // Opening never makes a key.
        QVERIFY(!LoginTokenCipher::Instance().open(sealed, opened, error));
        QVERIFY(!QFile::exists(LoginTokenCipher::keyFilePath()));
        QString other;
        QVERIFY(LoginTokenCipher::Instance().seal(QStringLiteral("x"), other, error));
        QVERIFY(!LoginTokenCipher::Instance().open(sealed, opened, error));
    }

private:
    std::unique_ptr<TempAppEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestLoginTokenCipher)
#include "tst_logintokencipher.moc"
