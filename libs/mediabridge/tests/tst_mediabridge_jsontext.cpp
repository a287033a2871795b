// Mediabridge's JSON texts: its own writer of the common members gives, byte for byte,
// what nlohmann's compact writer gives (with invalid UTF-8 replaced), for every kind of
// value an event can hold.

#include "jsontext.h"

#include <QtTest>

#include <limits>

using namespace mediabridge;

Q_DECLARE_METATYPE(mediabridge::Json)

class TestJsonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesWhatNlohmannWrites_data()
    {
        QTest::addColumn<Json>("value");
        QTest::newRow("event") << Json{{"sdkType", 1}, {"userId", "1001"}, {"available", true}};
        QTest::newRow("nested") << Json{{"sdkType", 1},
                                        {"localQuality", {{"userId", "s1"}, {"quality", 1}}},
                                        {"remoteQuality", Json::array({Json{{"userId", "a"}}, Json{{"userId", "b"}}})}};
        QTest::newRow("integers") << Json{{"min", std::numeric_limits<std::int64_t>::min()},
                                          {"max", std::numeric_limits<std::uint64_t>::max()},
                                          {"zero", 0}, {"negative", -42}, {"unsigned", 7u}};
        QTest::newRow("fractions") << Json{{"half", 0.5}, {"big", 1e20}, {"third", 1.0 / 3}, {"whole", 2.0}};
        QTest::newRow("texts to escape") << Json{{"quote", "a\"b"}, {"slash", "a\\b"}, {"lines", "a\nb\tc\x01"}};
        QTest::newRow("UTF-8") << Json{{"name", "\xe8\x80\x81\xe5\xb8\x88"}};
        QTest::newRow("invalid UTF-8") << Json{{"bytes", "ab\xff\xfe"}};
        QTest::newRow("keys to escape") << Json{{"k\"ey", 1}, {"\xe5\x90\x8d", 2}};
        QTest::newRow("empty") << Json{{"object", Json::object()}, {"array", Json::array()}, {"text", ""}};
        QTest::newRow("null") << Json{{"nothing", nullptr}};
        QTest::newRow("bare array") << Json::array({1, "two", false});
    }
    void writesWhatNlohmannWrites()
    {
        QFETCH(Json, value);
        const std::string expected = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::string text = "prefix:";
        DumpJsonTo(value, text);
        QCOMPARE(QByteArray::fromStdString(text), QByteArray::fromStdString("prefix:" + expected));
        QCOMPARE(QByteArray::fromStdString(DumpJson(value)), QByteArray::fromStdString(expected));
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_mediabridge_jsontext.moc"
