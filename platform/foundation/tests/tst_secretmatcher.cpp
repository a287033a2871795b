// The one list of secret keys and the masking every log writer applies: which keys are
// secret, values of every JSON kind under them, JSON objects masked in place, keys that
// hide behind escapes, and values registered at run time.

#include "secretmatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The registered values are shared by the whole process, so tests that register a secret which
// would affect later ones take it out again, and do so before their comparisons.
class TestSecretMatcher : public QObject
{
    Q_OBJECT
private slots:
    void secretKeys_data();
    void secretKeys();
    void everyValueKindIsMaskedWhole_data();
    void everyValueKindIsMaskedWhole();
    void jsonIsMaskedInPlace();
    void keysWrittenWithEscapes();
    void registeredValues();
    void aLongerRegisteredValueIsMaskedWhole();
};

void TestSecretMatcher::secretKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("secret");
    // Upper and lower case spellings are both listed, since the case of a key must not matter.
    for (const char *key : {"lgtk", "LGTK", "token", "rtcToken", "rtcTokenSec", "rtmToken", "rtmTokenSec",
                            "reportToken", "accessTokenSec", "appSecret", "clientSecret", "userSig", "tencentUserSig",
                            "privateMapKey", "password", "userPassword", "passwd", "sig", "sign", "signature",
                            "authorization", "Authorization", "tencentSign", "tencentIMSig", "appId", "tencentSdkAppId",
                            "tencentIMAppId"})
        QTest::newRow(key) << QString::fromLatin1(key) << true;
    // Near misses: "tokenUrl", "design" and "signInUrl" contain a secret word, yet are not secret,
    // so a plain substring search would fail here. "sdkAppId" stays readable although
    // "tencentSdkAppId" above does not.
    for (const char *key : {"tokenUrl", "videoTokenUrl", "userId", "sdkAppId", "appKey", "signInUrl", "design",
                            "roomId", "liveRoomId", "tencentUserId", "signal", "lgtkUrl", ""})
        QTest::newRow(key) << QString::fromLatin1(key) << false;
}

void TestSecretMatcher::secretKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, secret);
    QCOMPARE(SecretMatcher::isSecretKey(key), secret);
    // The same verdict in a JSON member and in key=value text.
    const QString json = QStringLiteral(R"({"%1":"v4lue","x":1})").arg(key);
    // The value v4lue is not a mask, so the text changes exactly when the key was taken as secret.
    QCOMPARE(SecretMatcher::redact(json) != json, secret);
    const QString query = QStringLiteral("a=1&%1=v4lue&b=2").arg(key);
    QCOMPARE(SecretMatcher::redact(query) != query, secret && !key.isEmpty());
}

void TestSecretMatcher::everyValueKindIsMaskedWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("text") << R"({"userSig":"s","roomId":5})" << R"({"userSig":"***","roomId":5})";
    // The escaped quotes belong to the value and must not end it. The spaces around the colon stay
    // as written.
    QTest::newRow("spaces and escaped quotes") << R"({"userSig" : "a\"b\"", "roomId":5})"
                                               << R"({"userSig" : "***", "roomId":5})";
    // In JSON with double-quoted keys the number is replaced by a quoted mask, so the line can
    // still be parsed.
    QTest::newRow("number") << R"({"appId":1400000001,"roomId":5})" << R"({"appId":"***","roomId":5})";
    // The brace inside the text "}" does not close the object; a search for the next brace would
    // leave part of the value visible.
    QTest::newRow("object") << R"({"token":{"a":"x","b":[1,"}"]},"roomId":5})" << R"({"token":"***","roomId":5})";
    QTest::newRow("array") << R"({"privateMapKey":["x","y"],"roomId":5})" << R"({"privateMapKey":"***","roomId":5})";
    QTest::newRow("bool last") << R"({"roomId":5,"sign":true})" << R"({"roomId":5,"sign":"***"})";
    // Without a closing quote the value runs to the end of the text, and the mask adds the quote
    // that was missing.
    QTest::newRow("cut short") << R"({"userSig":"SECRET-SIG)" << R"({"userSig":"***")";
    QTest::newRow("nothing secret") << R"({"userId":"s1","sdkAppId":1400})" << R"({"userId":"s1","sdkAppId":1400})";
    // The inner quotes keep their backslashes, so the outer JSON text stays valid.
    QTest::newRow("JSON in a JSON text") << R"({"jsonBytes":"{\"rtmToken\":\"R\",\"a\":1}"})"
                                         << R"({"jsonBytes":"{\"rtmToken\":\"***\",\"a\":1}"})";
    // After the Authorization key both the scheme and the credentials are masked. In the next row
    // there is no such key, and the word Bearer stays readable.
    QTest::newRow("bearer") << "Authorization: Bearer abc.def.ghi" << "Authorization: *** ***";
    QTest::newRow("bearer alone") << "header Bearer abc.def.ghi end" << "header Bearer *** end";
    // Lines as the browser's pages and the updater write them.
    QTest::newRow("sign=") << "x?sign=S1&y=2" << "x?sign=***&y=2";
    // A quoted value reaches to its closing quote, including the space in it.
    QTest::newRow("signature: double-quoted") << R"(signature: "S1 S2" end)" << R"(signature: "***" end)";
    QTest::newRow("sign= single-quoted") << "sign='S1' end" << "sign='***' end";
    QTest::newRow("script object") << "{sign: 'S1', roomId: 5}" << "{sign: '***', roomId: 5}";
    // In this single-quoted notation a bare number gets a bare mask, unlike the JSON number above.
    QTest::newRow("dictionary") << "{'tencentIMSig': 'S1', 'appId': 1400, 'roomId': 5}"
                                << "{'tencentIMSig': '***', 'appId': ***, 'roomId': 5}";
    QTest::newRow("escaped tencentIMSig") << R"({"j":"{\"tencentIMSig\":\"S1\"}"})" << R"({"j":"{\"tencentIMSig\":\"***\"}"})";
    QTest::newRow("twice escaped signature") << R"(\\\"signature\\\":\\\"S1\\\")" << R"(\\\"signature\\\":\\\"***\\\")";
    QTest::newRow("a query in a JSON text") << R"({"body":"sign=S1&roomId=5"})" << R"({"body":"sign=***&roomId=5"})";
    // %3D stands for "=" and %26 for "&", so the value ends at the encoded separator and r%3D5
    // remains.
    QTest::newRow("a query in a query") << "u=https%3A%2F%2Fs%2Fx%3Fsignature%3DS1%26r%3D5"
                                        << "u=https%3A%2F%2Fs%2Fx%3Fsignature%3D***%26r%3D5";
    QTest::newRow("Basic credentials") << "Authorization: Basic dXNlcjpwYXNz end" << "Authorization: *** *** end";
    QTest::newRow("bearer in a console line") << "console p.html:3: got Bearer eyJ.x.y" << "console p.html:3: got Bearer ***";
    // Words that only start or end like a key stay.
    QTest::newRow("design, signal") << "design: 'flat' signal='up'" << "design: 'flat' signal='up'";
}

void TestSecretMatcher::everyValueKindIsMaskedWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(SecretMatcher::redact(text), masked);
    // Masking twice changes nothing more.
    QCOMPARE(SecretMatcher::redact(masked), masked);
}

void TestSecretMatcher::jsonIsMaskedInPlace()
{
    // Registered to show that a known value is masked inside free text too, here in an array
    // element that has no key.
    SecretMatcher::registerSecret(QStringLiteral("REGISTERED-1"));
    QJsonObject object = QJsonDocument::fromJson(R"({
        "lgtk": "L", "tmid": 5,
        "rooms": [{"rtcTokenSec": "T", "name": "a"}, "note REGISTERED-1", 7],
        "query": "x?sign=S&y=1",
        "jsonBytes": "{\"tencentIMSig\":\"I\"}",
        "inner": {"appId": 12, "userId": "u"}
    })").object();
    SecretMatcher::redact(object);
    // Removed before the comparison, since a failing QCOMPARE returns and would leave the value
    // registered for the tests that follow.
    SecretMatcher::unregisterSecret(QStringLiteral("REGISTERED-1"));

    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "lgtk": "***", "tmid": 5,
        "rooms": [{"rtcTokenSec": "***", "name": "a"}, "note ***", 7],
        "query": "x?sign=***&y=1",
        "jsonBytes": "{\"tencentIMSig\":\"***\"}",
        "inner": {"appId": "***", "userId": "u"}
    })").object();
    QCOMPARE(object, expected);

    QJsonValue plain(QStringLiteral("nothing here"));
    SecretMatcher::redact(plain);
    QCOMPARE(plain, QJsonValue(QStringLiteral("nothing here")));
}

void TestSecretMatcher::keysWrittenWithEscapes()
{
    // The key only shows as "userSig" once parsed: the text is given in its parsed form.
    QCOMPARE(SecretMatcher::redact(R"({"user\u0053ig":"SECRET","roomId":5})"),
             QStringLiteral(R"({"roomId":5,"userSig":"***"})"));
    QCOMPARE(SecretMatcher::redact(R"([{"\u006cgtk":"SECRET"}])"), QStringLiteral(R"([{"lgtk":"***"}])"));
    // Escapes without a hidden secret leave the text as written.
    const QString harmless = R"({"name":"a\u0062c",  "path":"C:\\x"})";
    // The text is compared as a whole, including its two spaces, so it must not be rewritten when
    // nothing was masked.
    QCOMPARE(SecretMatcher::redact(harmless), harmless);
    // A backslash in a line that is no JSON must not lead to a change either.
    const QString notJson = R"(line with \ and "userName":"x)";
    QCOMPARE(SecretMatcher::redact(notJson), notJson);
}

void TestSecretMatcher::registeredValues()
{
    // The characters "/", "+" and "=" change under percent-encoding, so the plain and the encoded
    // form differ and both have to be found.
    const QString value = QStringLiteral("Tk/9+zz=plain");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    const QString line = QStringLiteral("free %1 and %2 end").arg(value, encoded);
    // Checked before registering, to show that the masks below come from the registration and not
    // from the look of the value.
    QCOMPARE(SecretMatcher::redact(line), line);

    SecretMatcher::registerSecret(value);
    QCOMPARE(SecretMatcher::redact(line), QStringLiteral("free *** and *** end"));
    SecretMatcher::unregisterSecret(value);
    QCOMPARE(SecretMatcher::redact(line), line);

    // Too short to register: it would mask ordinary words.
    SecretMatcher::registerSecret(QStringLiteral("the"));
    QCOMPARE(SecretMatcher::redact(QStringLiteral("the end")), QStringLiteral("the end"));
}

void TestSecretMatcher::aLongerRegisteredValueIsMaskedWhole()
{
    // Pairs of values, one inside the other: whichever the matcher met first, the
    // longer is masked whole, not cut into a mask and its ends.
    QStringList values;
    QString line;
    for (int i = 0; i < 8; ++i) {
        // For i = 0 the values are Inner0-token and head0-Inner0-token-tail. Masking the inner one
        // first would leave head0-***-tail, with both ends still readable.
        const QString inner = QStringLiteral("Inner%1-token").arg(i);
        const QString outer = QStringLiteral("head%1-").arg(i) + inner + QStringLiteral("-tail");
        // Eight pairs make it unlikely that a wrong order of matching passes by luck.
        values << inner << outer;
        line += QStringLiteral(" %1 %2").arg(outer, inner);
    }
    for (const QString &value : values)
        SecretMatcher::registerSecret(value);
    // The result is kept first and the values are unregistered before it is compared, so a failure
    // leaves nothing behind.
    const QString masked = SecretMatcher::redact(line);
    for (const QString &value : values)
        SecretMatcher::unregisterSecret(value);
    QCOMPARE(masked, QStringLiteral(" *** ***").repeated(8));
}

QTEST_GUILESS_MAIN(TestSecretMatcher)
#include "tst_secretmatcher.moc"
