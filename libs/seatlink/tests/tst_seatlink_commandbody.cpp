// The command body reader: which texts give which fields, and that no text, however
// malformed, deep or large, breaks it.

#include "commandbody.h"

#include <QtTest>

namespace {

// The body as a map of every field, so a row names only what differs from the defaults.
QVariantMap fieldsOf(const CommandBody &b)
{
    // The keys here are the names the rows use. The whole map is compared, so a field that changes
    // unexpectedly fails a row just as a missing one does.
    return {{"type", QString::fromStdString(b.type)},
            {"videoType", b.videoType},
            {"wholeBodySize", QString::fromStdString(b.wholeBodySize)},
            {"timeout", b.timeout},
            {"interactionId", QString::fromStdString(b.interactionId)},
            {"avatar", QString::fromStdString(b.avatar)},
            {"unifiedId", QString::fromStdString(b.unifiedId)},
            {"tmId", QString::fromStdString(b.tmId)},
            {"name", QString::fromStdString(b.name)},
            {"trtcId", QString::fromStdString(b.trtcId)},
            {"muteVideo", b.muteVideo}};
}

// Starts from a default-constructed CommandBody and overwrites the named fields, so a changed
// default needs no edit in the rows. A misspelt key would be added as an extra entry and make the
// comparison fail.
QVariantMap withDefaults(const QVariantMap &changed)
{
    QVariantMap all = fieldsOf(CommandBody());
    for (auto it = changed.begin(); it != changed.end(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

// nested(2, "[", "]") gives "[[1]]". An empty close leaves the levels open, which makes the text
// invalid.
QByteArray nested(int depth, const QByteArray &open, const QByteArray &close, const QByteArray &inner = "1")
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

// The rows of the reader's table.
void addReaderRows()
{
    // The columns must keep the order in which row() streams its values, and QFETCH asks for them
    // by these names and types.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QVariantMap>("fields");

    auto row = [](const char *name, const QByteArray &text, bool parsed, const QVariantMap &fields) {
        QTest::newRow(name) << text << parsed << withDefaults(fields);
    };

    // 1. What parses and what does not.
    row("no JSON", "MICROPHONE_START", false, {});
    row("empty text", "", false, {});
    // The type is already complete when the text ends, yet no field may be set.
    row("cut short", R"({"type":"MICROPHONE_START")", false, {});
    row("trailing text after the object", R"({"type":"X"} tail)", false, {});
    // The parsed flag tells whether the text is valid JSON, not whether it is an object. An array
    // or a string therefore gives true with every field at its default.
    row("an array is no object", R"(["type","X"])", true, {});
    row("a bare string is no object", R"("MICROPHONE_START")", true, {});

    // 2. The top level.
    row("type, videoType, wholeBodySize",
        R"({"type":"MICROPHONE_START","videoType":2,"wholeBodySize":"16:9"})", true,
        {{"type", "MICROPHONE_START"}, {"videoType", 2}, {"wholeBodySize", "16:9"}});
    // A value of the wrong type costs only its own field: the read still succeeds and the other
    // fields are kept.
    row("a number type is ignored", R"({"type":7})", true, {});
    row("videoType as text is ignored", R"({"type":"A","videoType":"2"})", true, {{"type", "A"}});
    row("videoType with a fraction is ignored", R"({"videoType":1.5})", true, {});
    // The number is 2^32, so a cast that cut it to 32 bits would give 0 instead of leaving the
    // default.
    row("videoType past 32 bits is ignored", R"({"videoType":4294967296})", true, {});
    row("negative videoType", R"({"videoType":-3})", true, {{"videoType", -3}});
    row("wholeBodySize as number is ignored", R"({"wholeBodySize":169})", true, {});
    row("case counts", R"({"TYPE":"A","Type":"B"})", true, {});
    row("a repeated name keeps its first value", R"({"type":"A","type":"B"})", true, {{"type", "A"}});
    // The first value decides even when it is unusable: 7 is no text, and the later "B" does not
    // take its place.
    row("a repeated name whose first value has another type", R"({"type":7,"type":"B"})", true, {});
    row("the same names deeper are not the fields", R"({"x":{"type":"A"},"data":{"y":{"timeout":5}}})", true, {});

    // 3. "data".
    row("timeout and a text interactionId", R"({"data":{"timeout":30,"interactionId":"i-9"}})", true,
        {{"timeout", 30}, {"interactionId", "i-9"}});
    row("interactionId 12345 as number", R"({"data":{"interactionId":12345}})", true, {{"interactionId", "12345"}});
    row("negative interactionId", R"({"data":{"interactionId":-42}})", true, {{"interactionId", "-42"}});
    // This is 2^63 - 1. A detour through double would round it to 9223372036854775808, so the row
    // also shows that the digits stay exact.
    row("interactionId at the signed 64-bit limit", R"({"data":{"interactionId":9223372036854775807}})", true,
        {{"interactionId", "9223372036854775807"}});
    row("interactionId past signed 64 bits is ignored", R"({"data":{"interactionId":9223372036854775808}})", true, {});
    row("interactionId with a fraction is ignored", R"({"data":{"interactionId":1.5}})", true, {});
    row("timeout as text is ignored", R"({"data":{"timeout":"30"}})", true, {});
    // A valid JSON number, but far outside the range of an int.
    row("huge timeout is ignored", R"({"data":{"timeout":1e300}})", true, {});
    row("data that is no object", R"({"type":"A","data":"timeout 3"})", true, {{"type", "A"}});

    // 4. "selectedUser" and the camera beside it.
    row("selectedUser", R"({"data":{"selectedUser":{"avatar":"a.png","unifiedId":"u1","tm_id":"77","trtc_id":"t1","name":"Li"},"camera":0}})",
        true, {{"avatar", "a.png"}, {"unifiedId", "u1"}, {"tmId", "77"}, {"trtcId", "t1"}, {"name", "Li"}, {"muteVideo", true}});
    row("camera 1", R"({"data":{"selectedUser":{},"camera":1}})", true, {{"muteVideo", false}});
    row("camera as text is ignored", R"({"data":{"selectedUser":{},"camera":"0"}})", true, {});
    row("camera without selectedUser is ignored", R"({"data":{"camera":0}})", true, {});
    // Here the limit is 2^64 - 1, because tm_id is read as unsigned while interactionId is signed.
    // That is also why -1 is refused here but -42 is accepted there.
    row("tm_id as unsigned 64-bit number", R"({"data":{"selectedUser":{"tm_id":18446744073709551615}}})", true,
        {{"tmId", "18446744073709551615"}});
    row("negative tm_id is ignored", R"({"data":{"selectedUser":{"tm_id":-1}}})", true, {});
    row("tm_id past 64 bits is ignored", R"({"data":{"selectedUser":{"tm_id":18446744073709551616}}})", true, {});
    row("names of other types are ignored", R"({"data":{"selectedUser":{"name":1,"avatar":[],"unifiedId":{}}}})", true, {});

    // 5. "userprofile", read only without "selectedUser".
    row("userprofile", R"({"data":{"userprofile":{"avatar":"b.png","unifiedId":"u2","tm_id":"88","name":"Wang","trtc_id":"t2"}}})",
        true, {{"avatar", "b.png"}, {"unifiedId", "u2"}, {"tmId", "88"}, {"name", "Wang"}});
    // The number form of tm_id is accepted in "selectedUser" only.
    row("tm_id as number in userprofile is ignored", R"({"data":{"userprofile":{"tm_id":88}}})", true, {});
    // The two objects are not merged. The name "P" is dropped although "selectedUser" has no name
    // of its own.
    row("selectedUser wins over userprofile",
        R"({"data":{"selectedUser":{"unifiedId":"sel"},"userprofile":{"unifiedId":"prof","name":"P"}}})", true,
        {{"unifiedId", "sel"}});
    // The first "selectedUser" counts, and it is a string. The object after it is not used, and
    // the camera is ignored with it.
    row("a repeated selectedUser that is no object first",
        R"({"data":{"selectedUser":"x","selectedUser":{"unifiedId":"sel"},"camera":0}})", true, {});
    // The camera depends on "selectedUser" being present, not on the order of the two members.
    row("camera before selectedUser", R"({"data":{"camera":0,"selectedUser":{"name":"Li"}}})", true,
        {{"name", "Li"}, {"muteVideo", true}});
    row("selectedUser that is no object leaves userprofile",
        R"({"data":{"selectedUser":"x","userprofile":{"unifiedId":"prof"},"camera":0}})", true,
        {{"unifiedId", "prof"}});

    // 6. Texts from far away.
    row("non-ASCII text", R"({"type":"A","data":{"userprofile":{"name":"张三"}}})", true, {{"type", "A"}, {"name", "张三"}});
    // Expected and actual text go through the same UTF-8 decoding before they are compared, so the
    // invalid bytes appear as replacement characters on both sides.
    row("invalid UTF-8 kept as bytes", QByteArray("{\"type\":\"A\",\"data\":{\"userprofile\":{\"name\":\"\xff\xfe\"}}}"), true,
        {{"type", "A"}, {"name", QString::fromUtf8("\xff\xfe")}});
    row("escaped quotes", "{\"type\":\"A\\\"B\"}", true, {{"type", "A\"B"}});
    // A reader that recursed once per level could run out of stack at 200000 levels.
    row("deeply nested array", nested(200000, "[", "]"), true, {});
    // The nested value closes itself; the final "}}" closes "data" and the top-level object.
    row("deeply nested member beside the fields",
        R"({"type":"MICROPHONE_END","data":{"interactionId":"7","x":)" + nested(200000, "{\"a\":", "}") + "}}", true,
        {{"type", "MICROPHONE_END"}, {"interactionId", "7"}});
    row("deep nesting left open", nested(200000, "[", ""), false, {});
}

} // namespace

class TestCommandBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheFieldsOfEachRule_data() { addReaderRows(); }

    // The fields are compared even when the read fails, so a false result must leave the body at
    // its defaults.
    void readsTheFieldsOfEachRule()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parsed);
        QFETCH(QVariantMap, fields);

        CommandBody body;
        QCOMPARE(readCommandBody(text.toStdString(), body), parsed);
        QCOMPARE(fieldsOf(body), fields);
    }

    // The name alone is 4 MiB, 4194304 bytes. Its length is compared, which shows that nothing was
    // cut off.
    void aHugeTextIsReadWhole()
    {
        const std::string name(4 * 1024 * 1024, 'n');
        const std::string text = "{\"type\":\"MICROPHONE_APP_AGREE\",\"data\":{\"userprofile\":{\"name\":\"" + name + "\"}}}";
        CommandBody body;
        QVERIFY(readCommandBody(text, body));
        QCOMPARE(body.name.size(), name.size());
    }
};

// No application object is created, since these tests need neither an event loop nor widgets.
QTEST_APPLESS_MAIN(TestCommandBody)
#include "tst_seatlink_commandbody.moc"
