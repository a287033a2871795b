// Mediabridge's JSON texts: its own writer of the common members gives, byte for byte,
// what nlohmann's compact writer gives (with invalid UTF-8 replaced), for every kind of
// value an event can hold.

#include "eventobject.h"
#include "jsontext.h"

#include <QtTest>

#include <limits>

using namespace mediabridge;

// Runs one table of JSON values through two writers: DumpJsonTo and DumpJson are compared with
// nlohmann's dump, then EventObject's writeTo is compared with DumpJson. The second comparison
// leans on the first, so look at a failure in the first test before one in the second. setMembers
// copies a row's value into an EventObject, and rows it can't copy are skipped. The remaining
// tests cover what such a comparison can't show: assigning a key again, and running out of room.
Q_DECLARE_METATYPE(mediabridge::Json)

namespace {

// Sets `source`'s members on `target` as a proxy handler would, last key first (so the
// writer has to order them); false when `source` holds what EventObject does not.
bool setMembers(EventValue &target, const Json &source)
{
    // get_ref throws when the value is not an object, so callers check is_object() first; the
    // recursion below calls this for objects alone.
    const auto &members = source.get_ref<const Json::object_t &>();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        // The lookup itself creates the member, which is why a null needs no assignment further
        // down.
        EventValue &value = target[it->first.c_str()];
        const Json &v = it->second;
        switch (v.type()) {
        case Json::value_t::object:
            // An empty object has no member to create it through, so it is refused. On false,
            // target keeps the members already set and should be dropped.
            if (v.empty() || !setMembers(value, v))
                return false;
            break;
        case Json::value_t::string:
            value = v.get_ref<const std::string &>();
            break;
        case Json::value_t::boolean:
            value = v.get<bool>();
            break;
        case Json::value_t::number_integer:
            value = v.get<std::int64_t>();
            break;
        case Json::value_t::number_unsigned:
            value = v.get<std::uint64_t>();
            break;
        case Json::value_t::number_float:
            value = v.get<double>();
            break;
        case Json::value_t::null:
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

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
        // Covers both ends of the 64-bit range, -9223372036854775808 and 18446744073709551615. The
        // literal 0 is stored as a signed number and 7u as an unsigned one, so both integer
        // branches run.
        QTest::newRow("integers") << Json{{"min", std::numeric_limits<std::int64_t>::min()},
                                          {"max", std::numeric_limits<std::uint64_t>::max()},
                                          {"zero", 0}, {"negative", -42}, {"unsigned", 7u}};
        // 2.0 has to keep its fraction and come out as 2.0, not 2, and 1e20 comes out as 1e+20.
        QTest::newRow("fractions") << Json{{"half", 0.5}, {"big", 1e20}, {"third", 1.0 / 3}, {"whole", 2.0}};
        QTest::newRow("texts to escape") << Json{{"quote", "a\"b"}, {"slash", "a\\b"}, {"lines", "a\nb\tc\x01"}};
        QTest::newRow("UTF-8") << Json{{"name", "\xe8\x80\x81\xe5\xb8\x88"}};
        // Neither byte can start a UTF-8 sequence, so each becomes its own U+FFFD.
        QTest::newRow("invalid UTF-8") << Json{{"bytes", "ab\xff\xfe"}};
        QTest::newRow("keys to escape") << Json{{"k\"ey", 1}, {"\xe5\x90\x8d", 2}};
        QTest::newRow("empty") << Json{{"object", Json::object()}, {"array", Json::array()}, {"text", ""}};
        QTest::newRow("null") << Json{{"nothing", nullptr}};
        QTest::newRow("bare array") << Json::array({1, "two", false});
    }
    void writesWhatNlohmannWrites()
    {
        QFETCH(Json, value);
        // Indent -1 selects the compact form, and false leaves non-ASCII text as raw UTF-8.
        // Without the replace handler dump would throw on the invalid UTF-8 row.
        const std::string expected = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        // The prefix shows that DumpJsonTo appends to the text and doesn't overwrite it.
        std::string text = "prefix:";
        DumpJsonTo(value, text);
        QCOMPARE(QByteArray::fromStdString(text), QByteArray::fromStdString("prefix:" + expected));
        QCOMPARE(QByteArray::fromStdString(DumpJson(value)), QByteArray::fromStdString(expected));
    }

    void eventObjectWritesTheSameText_data() { writesWhatNlohmannWrites_data(); }
    void eventObjectWritesTheSameText()
    {
        QFETCH(Json, value);
        EventObject event;
        // The order matters: the bare array has to be caught before setMembers asks for its
        // members.
        if (!value.is_object() || !setMembers(event.root(), value))
            QSKIP("arrays and empty objects are built as JSON objects");
        // Checked before the text, because an overflowed event writes nothing and would look like
        // a plain mismatch.
        QVERIFY(!event.overflowed());
        std::string text = "prefix:";
        event.writeTo(text);
        QCOMPARE(QByteArray::fromStdString(text), QByteArray::fromStdString("prefix:" + DumpJson(value)));
    }

    void eventObjectKeepsTheLastValueOfAKey()
    {
        EventObject event;
        // b is set before a but is written after it, and both keys change type on their second
        // assignment: a number to a string, and a number to a boolean.
        event["b"] = 1;
        event["a"]["x"] = 2;
        event["b"] = "two";
        event["a"]["x"] = false;
        std::string text;
        event.writeTo(text);
        QCOMPARE(QByteArray::fromStdString(text), QByteArray(R"({"a":{"x":false},"b":"two"})"));
    }

    void eventObjectOverflowsRatherThanLoseAMember_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<bool>("memberOfANumber");
        QTest::newRow("all fit") << 31 << false;
        QTest::newRow("one too many") << 32 << false;
        // k0 already holds the number 0 when a member is asked of it, so this overflows with a
        // single key.
        QTest::newRow("member of a number") << 1 << true;
    }
    void eventObjectOverflowsRatherThanLoseAMember()
    {
        QFETCH(int, members);
        QFETCH(bool, memberOfANumber);
        // Static storage keeps the key texts at fixed addresses until the event has been written.
        // 40 keys leave room above the largest row, 32.
        static const std::vector<std::string> keys = [] {
            std::vector<std::string> made;
            for (int i = 0; i < 40; ++i)
                made.push_back("k" + std::to_string(i));
            return made;
        }();
        EventObject event;
        for (int i = 0; i < members; ++i)
            event[keys[size_t(i)].c_str()] = i;
        if (memberOfANumber)
            event["k0"]["inner"] = 1;
        const bool fits = members < 32 && !memberOfANumber;
        QCOMPARE(event.overflowed(), !fits);
        std::string text;
        event.writeTo(text);
        // An overflowed event writes no text at all, not a shortened object.
        QCOMPARE(text.empty(), !fits);
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_mediabridge_jsontext.moc"
