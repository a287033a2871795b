/*
 * Checks JSON handling at two levels: a shared handler that turns text into Qt JSON values and
 * back, and static helpers that read replies, convert single values and move members into variant
 * maps. Table functions supply rows, and the slot of the same name runs once per row. Output
 * arguments are often filled with old values first, so a test also shows whether a call
 * overwrites, empties or keeps them. The handler's last error is state that outlives a call and
 * belongs to the calling thread, so it has to be read on the thread that parsed.
 */
#include "jsonhandler.h"
#include "jsonutil.h"

#include <QJsonDocument>
#include <QThread>
#include <QtTest>

#include <memory>

class JsonTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by the _data suffix, so renaming one without the other
    // leaves QFETCH without its columns.
    void stringToValue_data();
    void stringToValue();
    void stringToObjectNeedsObject();
    void objectToStringIsCompact();
    void lastErrorIsPerThread();

    void envelope_data();
    void envelope();
    void skinReplies_data();
    void skinReplies();
    void readings();
    void toVariantMap();
    void copyMembers();
    void mapList();
};

void JsonTest::stringToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<bool>("isObject");

    QTest::newRow("object") << R"({"funcName":"a","param":[1,"x"]})" << true << true;
    QTest::newRow("array") << "[1,2,3]" << true << false;
    QTest::newRow("spaces around") << "  {\"a\":1}\n" << true << true;
    QTest::newRow("non-ascii") << QStringLiteral(u"{\"t\":\"进入直播间\"}") << true << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blank") << "   " << false << false;
    QTest::newRow("not json") << "hello" << false << false;
    QTest::newRow("truncated") << R"({"a":)" << false << false;
    // The text must be one whole document: a valid object followed by a stray x fails as a whole.
    QTest::newRow("trailing garbage") << R"({"a":1} x)" << false << false;
    // Only an object or an array is accepted at the top level, so 42 counts as a failure.
    QTest::newRow("bare number") << "42" << false << false;
}

void JsonTest::stringToValue()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(bool, isObject);

    JsonHandler *json = JsonHandler::Instance();
    QCOMPARE(JsonHandler::getInstance(), json);
    // The 7 and the stale error must both be replaced: success empties the error, failure makes
    // the value undefined.
    QJsonValue value = QJsonValue(7);
    QString error = "stale";
    QCOMPARE(json->stringToObject(text, value, error), parses);
    if (parses) {
        QVERIFY(error.isEmpty());
        QVERIFY(json->lastError().isEmpty());
        QCOMPARE(value.isObject(), isObject);
        // Rows that parse hold either an object or an array, so one column settles both checks.
        QCOMPARE(value.isArray(), !isObject);
    } else {
        QVERIFY(!error.isEmpty());
        QCOMPARE(json->lastError(), error);
        QVERIFY(value.isUndefined());
    }
}

void JsonTest::stringToObjectNeedsObject()
{
    JsonHandler *json = JsonHandler::Instance();
    QJsonObject object{{"old", 1}};
    QString error;
    // [1] is valid JSON, but this overload takes an object only; it fails, sets an error and drops
    // the old member.
    QVERIFY(!json->stringToObject(QStringLiteral("[1]"), object, error));
    QVERIFY(object.isEmpty());
    QVERIFY(!error.isEmpty());
    QCOMPARE(json->lastError(), error);

    QVERIFY(json->stringToObject(QStringLiteral(R"({"param":["a"]})"), object, error));
    QCOMPARE(object.value("param").toArray().at(0).toString(), QStringLiteral("a"));
}

void JsonTest::objectToStringIsCompact()
{
    JsonHandler *json = JsonHandler::Instance();
    const QJsonObject object{{"b", 2}, {"a", QStringLiteral(u"学生")}, {"c", QJsonArray{1, true}}};
    QCOMPARE(json->objectToString(object), QStringLiteral(u"{\"a\":\"学生\",\"b\":2,\"c\":[1,true]}"));
    QCOMPARE(json->objectToString(QJsonArray{"x", QJsonObject{}}), QStringLiteral(R"(["x",{}])"));
    QCOMPARE(json->objectToString(QJsonObject()), QStringLiteral("{}"));

    // What it writes, it reads back.
    QJsonObject back;
    QString error;
    QVERIFY(json->stringToObject(json->objectToString(object), back, error));
    QCOMPARE(back, object);
}

void JsonTest::lastErrorIsPerThread()
{
    JsonHandler *json = JsonHandler::Instance();
    QJsonValue value;
    QString error;
    // A success first leaves this thread's last error empty, so an error seen here later could
    // only have come from the worker.
    QVERIFY(json->stringToObject(QStringLiteral("{}"), value, error));
    QString workerError;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QJsonValue v;
        QString e;
        json->stringToObject(QStringLiteral("nope"), v, e);
        // Read inside the worker, because the same call on the main thread would give that
        // thread's own error.
        workerError = json->lastError();
    }));
    worker->start();
    // The worker writes workerError through a reference, so it must have finished before the
    // string is read.
    QVERIFY(worker->wait(5000));
    QVERIFY(!workerError.isEmpty());
    QVERIFY(json->lastError().isEmpty());
}

void JsonTest::envelope_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("payload");

    // In this form code 0 means success; in the rpco form below it is 200, with msg and rpbd in
    // place of message and data.
    QTest::newRow("code 0") << QByteArray(R"({"code":0,"message":"ok","data":5})") << 0 << true << "ok" << "5";
    QTest::newRow("code refused") << QByteArray(R"({"code":10002,"message":"gone","data":{}})") << 10002 << false
                                  << "gone" << "{}";
    QTest::newRow("rpco 200") << QByteArray(R"({"rpco":200,"msg":"fine","rpbd":{"sta":1}})") << 200 << true << "fine"
                              << R"({"sta":1})";
    QTest::newRow("rpco as text") << QByteArray(R"({"rpco":"200","rpbd":2})") << 200 << true << "" << "2";
    QTest::newRow("rpco 500") << QByteArray(R"({"rpco":500,"msg":"x"})") << 500 << false << "x" << "";
    // When both are present rpco wins: 500 stays a failure although code 0 alone would be a
    // success.
    QTest::newRow("rpco decides over code") << QByteArray(R"({"rpco":500,"code":0})") << 500 << false << "" << "";
    // Without a status the code is -1, which is not a success, yet the payload is still read.
    QTest::newRow("neither") << QByteArray(R"({"data":1})") << -1 << false << "" << "1";
    QTest::newRow("code not a number") << QByteArray(R"({"code":"abc"})") << -1 << false << "" << "";
    // 4444444444444 is above the int limit of 2147483647, so the result is -1 and not a cut-off
    // number.
    QTest::newRow("code beyond int") << QByteArray(R"({"rpco":4444444444444,"msg":"x"})") << -1 << false << "x" << "";
}

void JsonTest::envelope()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(QString, payload);

    QJsonObject object;
    QVERIFY(JsonUtil::parseObject(reply, object));
    QCOMPARE(JsonUtil::statusCode(object), code);
    QCOMPARE(JsonUtil::isSuccess(object), success);
    QCOMPARE(JsonUtil::message(object), message);
    // Comparing as text lets one column cover numbers, objects and a missing payload, which gives
    // an empty text.
    QCOMPARE(JsonUtil::toText(JsonUtil::payload(object)), payload);
}

void JsonTest::skinReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("read");       // list and user skin
    QTest::addColumn<int>("skins");
    QTest::addColumn<QString>("userSkin");
    QTest::addColumn<bool>("changed");

    QTest::newRow("a list") << QByteArray(R"({"code":0,"data":[{"skinCode":"a"},{"skinCode":"b"}]})") << true << 2 << ""
                            << true;
    // One column serves both readers: the list reader also returns true here, with 0 skins,
    // because data is present though not an array.
    QTest::newRow("the user's skin") << QByteArray(R"({"code":0,"data":{"userSkin":{"skinCode":"a"}}})") << true << 0
                                     << "a" << true;
    QTest::newRow("data of another kind") << QByteArray(R"({"code":0,"data":"x"})") << true << 0 << "" << true;
    // The readers need data, while a change is judged by code 0 alone.
    QTest::newRow("a change without data") << QByteArray(R"({"code":0})") << false << 0 << "" << true;
    QTest::newRow("code 1") << QByteArray(R"({"code":1,"data":[{}]})") << false << 0 << "" << false;
    // Stricter than the envelope helpers: text "0" is refused here, and so is rpco 200 in the next
    // row.
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","data":[{}]})") << false << 0 << "" << false;
    QTest::newRow("rpco only") << QByteArray(R"({"rpco":200,"data":[{}]})") << false << 0 << "" << false;
    QTest::newRow("not JSON") << QByteArray("<html>") << false << 0 << "" << false;
}

void JsonTest::skinReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, read);
    QFETCH(int, skins);
    QFETCH(QString, userSkin);
    QFETCH(bool, changed);

    // The stale entry must go even when reading fails, since the failing rows expect 0 skins.
    QJsonArray list{QStringLiteral("stale")};
    QCOMPARE(JsonUtil::themeList(reply, &list), read);
    QCOMPARE(list.size(), skins);
    QJsonObject skin{{QStringLiteral("skinCode"), QStringLiteral("stale")}};
    QCOMPARE(JsonUtil::userTheme(reply, &skin), read);
    QCOMPARE(skin.value(QStringLiteral("skinCode")).toString(), userSkin);
    QCOMPARE(JsonUtil::setUserSkin(reply), changed);
}

void JsonTest::readings()
{
    // Beyond 32 bits the number must still come out as plain digits, without an exponent.
    QCOMPARE(JsonUtil::toText(QJsonValue(12345678901.0)), QStringLiteral("12345678901"));
    QCOMPARE(JsonUtil::toText(QJsonValue(1.5)), QStringLiteral("1.5"));
    QCOMPARE(JsonUtil::toText(QJsonValue(QJsonValue::Null)), QString());
    QCOMPARE(JsonUtil::toText(QJsonValue()), QString());
    QCOMPARE(JsonUtil::toText(QJsonValue(true)), QStringLiteral("true"));

    QCOMPARE(JsonUtil::toInt64(QJsonValue(QStringLiteral("12345678901"))), Q_INT64_C(12345678901));
    QCOMPARE(JsonUtil::toInt64(QJsonValue(12345678901.0)), Q_INT64_C(12345678901));
    QCOMPARE(JsonUtil::toInt64(QJsonValue(QStringLiteral("x1"))), Q_INT64_C(0));
    // 1e300 does not fit 64 bits, so the given default -1 comes back; without one the default is
    // 0, as for "x1" above.
    QCOMPARE(JsonUtil::toInt64(QJsonValue(1e300), -1), Q_INT64_C(-1));
    QCOMPARE(JsonUtil::toInt(QJsonValue(QStringLiteral(" 7 "))), 7);
    // 12345678901 fits 64 bits but not int, so the default -2 is returned.
    QCOMPARE(JsonUtil::toInt(QJsonValue(12345678901.0), -2), -2);
    QCOMPARE(JsonUtil::toInt(QJsonValue()), 0);
    QCOMPARE(JsonUtil::toBool(QJsonValue(QStringLiteral("true"))), true);
    QCOMPARE(JsonUtil::toBool(QJsonValue(1)), true);
    QCOMPARE(JsonUtil::toBool(QJsonValue(QStringLiteral("0"))), false);
    // Unknown text gives the default; true is passed so that a plain false would be noticed.
    QCOMPARE(JsonUtil::toBool(QJsonValue(QStringLiteral("maybe")), true), true);
}

void JsonTest::toVariantMap()
{
    QMap<QString, QVariant> map{{"kept", 1}};
    QVERIFY(!JsonUtil::toVariantMap("not json", &map));
    QVERIFY(!JsonUtil::toVariantMap("[1,2]", &map));
    QVERIFY(!JsonUtil::toVariantMap("{}", nullptr));
    // None of the refused calls touched the map, so its one entry is still there.
    QCOMPARE(map.size(), 1);

    QVERIFY(JsonUtil::toVariantMap(R"({"rpco":200,"rpbd":{"a":[1,2]},"name":"n"})", &map));
    QCOMPARE(map.value("rpco").toInt(), 200);
    QCOMPARE(map.value("name").toString(), QStringLiteral("n"));
    QCOMPARE(map.value("rpbd").toMap().value("a").toList().size(), 2);
    // Success adds to the map and does not clear it first.
    QCOMPARE(map.value("kept").toInt(), 1);

    QJsonObject object{{"x", 1}};
    QString error;
    QVERIFY(!JsonUtil::parseObject("", object, &error));
    // Unlike the map above, the object is emptied when parsing fails.
    QVERIFY(object.isEmpty());
    QVERIFY(!error.isEmpty());
}

void JsonTest::copyMembers()
{
    QJsonObject source;
    QVERIFY(JsonUtil::parseObject(R"({"tmId":12345678901,"name":"a","list":[1],"flag":true})", source));
    QMap<QString, QVariant> texts;
    // By default values are copied as text, and a name the source lacks is still entered, with an
    // empty text.
    JsonUtil::copyMembers(source, {"tmId", "name", "absent", "list"}, &texts);
    QCOMPARE(texts.value("tmId"), QVariant(QStringLiteral("12345678901")));
    QCOMPARE(texts.value("name"), QVariant(QStringLiteral("a")));
    QVERIFY(texts.contains("absent"));
    QCOMPARE(texts.value("absent"), QVariant(QString()));
    QCOMPARE(texts.value("list"), QVariant(QStringLiteral("[1]")));

    QMap<QString, QVariant> natural;
    // With false the values keep their JSON type: flag stays a bool, and an absent name reads as
    // an invalid variant instead of an empty text.
    JsonUtil::copyMembers(source, {"flag", "absent"}, &natural, false);
    QCOMPARE(natural.value("flag"), QVariant(true));
    QVERIFY(!natural.value("absent").isValid());
    // There is nothing to compare: a null target only has to be tolerated.
    JsonUtil::copyMembers(source, {"flag"}, nullptr);
}

void JsonTest::mapList()
{
    const QJsonArray array = QJsonDocument::fromJson(
                                 R"([{"rtcUserId":"u1","videoPosition":1},"skipped",{"rtcUserId":"u2"}])")
                                 .array();
    const QVariant value = JsonUtil::toMapList(array);
    // Both sides of the system convert the type under the same registered name.
    QCOMPARE(QMetaType::type("QList <QVariantMap *> *"), qMetaTypeId<VariantMapPtrList *>());
    VariantMapPtrList *list = JsonUtil::mapList(value);
    QVERIFY(list);
    // Three elements went in; the string between the two objects is skipped and the order is kept.
    QCOMPARE(list->size(), 2);
    QCOMPARE(list->at(0)->value("rtcUserId").toString(), QStringLiteral("u1"));
    QCOMPARE(list->at(0)->value("videoPosition").toInt(), 1);
    QCOMPARE(list->at(1)->value("rtcUserId").toString(), QStringLiteral("u2"));
    // The caller releases the list through this helper, so no map taken from it may be used
    // afterwards.
    JsonUtil::deleteMapList(list);

    // A variant of another type gives null, whereas an empty array further down gives a real,
    // empty list that still has to be released.
    QVERIFY(!JsonUtil::mapList(QVariant(5)));
    QVERIFY(!JsonUtil::mapList(QVariant()));
    JsonUtil::deleteMapList(nullptr);
    VariantMapPtrList *empty = JsonUtil::mapList(JsonUtil::toMapList(QJsonArray()));
    QVERIFY(empty && empty->isEmpty());
    JsonUtil::deleteMapList(empty);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(JsonTest)
#include "tst_json.moc"
