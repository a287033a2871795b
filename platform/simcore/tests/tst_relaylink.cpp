// The relay link's rule for the arguments that never leave the process: the secret
// keys of the log's SecretMatcher, no list of its own.

#include "relaylink.h"
#include "secretmatcher.h"

#include <QtTest>

class TestRelayLink : public QObject
{
    Q_OBJECT

private slots:
    void secretArgumentsAreTheMatchersSecretKeys_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"userSig", "privateMapKey", "token", "appId", "sign", "signature", "tencentIMSig",
                                 "lgtk", "password", "rtmTokenSec", "authorization", "roomId", "userId", "sdkAppId",
                                 "channelId", "signal", "tokenUrl"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void secretArgumentsAreTheMatchersSecretKeys()
    {
        QFETCH(QString, name);
        QCOMPARE(simcore::RelayLink::isSecretArgument(name), SecretMatcher::isSecretKey(name));
    }
};

QTEST_GUILESS_MAIN(TestRelayLink)
#include "tst_relaylink.moc"
