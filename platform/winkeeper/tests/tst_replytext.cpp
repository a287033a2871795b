// A query's reply text is byte for byte what QJsonDocument writes: pages
// compare and parse it, whichever road wrote it.

#include "replytext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

// Serialises a table of JSON objects twice, with ReplyText::write and with QJsonDocument in
// compact form, and requires equal strings. Qt Test runs the _data slot first, then the slot of
// the same name once for each row, so a new case needs only a new row.
class TestReplyText : public QObject
{
    Q_OBJECT

private slots:
    void sameAsDocument_data();
    void sameAsDocument();
};

void TestReplyText::sameAsDocument_data()
{
    // QFETCH finds this column by name at run time, so name and type must match there.
    QTest::addColumn<QJsonObject>("reply");

    QTest::newRow("empty") << QJsonObject();
    QTest::newRow("road's shape") << QJsonObject{{"return", true}, {"message", ""}, {"data", "ping"}};
    QTest::newRow("refusal") << QJsonObject{{"return", false}, {"message", QStringLiteral("未找到对应的funcName")}};
    QTest::newRow("quotes and backslashes")
        << QJsonObject{{"return", true}, {"data", R"({"a":"b\\c"} "x" \)"}, {R"(k"\)", 1}};
    QTest::newRow("control characters") << QJsonObject{{"data", QStringLiteral("a\nb\tc\x01\x1f\b\f\r")}};
    QTest::newRow("delete and non-ASCII") << QJsonObject{{"data", QStringLiteral("\x7f é € 中")}};
    // The four UTF-8 bytes are U+1F600, which QString holds as two units, D83D DE00.
    QTest::newRow("surrogate pair") << QJsonObject{{"data", QString::fromUtf8("\xF0\x9F\x98\x80")}};
    QTest::newRow("lone surrogate") << QJsonObject{{"data", QString(QChar(0xD800)) + "x"}};
    QTest::newRow("null") << QJsonObject{{"data", QJsonValue::Null}};
    QTest::newRow("integers")
        << QJsonObject{{"a", 0}, {"b", -7}, {"c", 1000000}, {"d", 123456789012345.0}, {"e", qint64(1) << 40}};
    // -0.0 compares equal to 0, so a detour through an integer would lose its sign.
    QTest::newRow("negative zero") << QJsonObject{{"a", -0.0}};
    QTest::newRow("fractions") << QJsonObject{{"a", 0.5}, {"b", 1.0 / 3}, {"c", -2.25e-7}};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal becomes
    // 9007199254740992.
    QTest::newRow("large numbers") << QJsonObject{{"a", 1e15}, {"b", 1e20}, {"c", 9007199254740993.0}, {"d", -1e300}};
    QTest::newRow("not finite") << QJsonObject{{"a", std::numeric_limits<double>::infinity()},
                                               {"b", std::numeric_limits<double>::quiet_NaN()}};
    QTest::newRow("nested")
        << QJsonObject{{"return", true},
                       {"data", QJsonObject{{"list", QJsonArray{1, "two", QJsonValue::Null, QJsonArray{}, QJsonObject{}}},
                                            {"ok", false}}}};
    QTest::newRow("nested fallback") << QJsonObject{{"data", QJsonArray{1, 2.5, "x\ny"}}};
}

void TestReplyText::sameAsDocument()
{
    QFETCH(QJsonObject, reply);

    // toJson returns UTF-8 bytes, decoded here so that the comparison is between strings.
    const QString expected = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    QCOMPARE(ReplyText::write(reply), expected);
}

QTEST_GUILESS_MAIN(TestReplyText)
#include "tst_replytext.moc"
