// The service's replies as the foundation library reads them: every reply
// parser of JsonUtil on the same bytes, and the envelope readings the other
// replies go through. A reply is whatever the server (or anything between)
// sent; the parsers must answer with a clear failure, never fault, and hand
// over nothing they do not also free.

#include "fuzzapp.h"
#include "fuzztarget.h"

#include "jsonutil.h"

#include <QJsonObject>
#include <QMap>
#include <QVariant>

namespace {

using ReplyMap = QMap<QString, QVariant>;

// The small replies put every key they name into the map, whatever came.
void checkKeys(const ReplyMap &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        FUZZ_CHECK(map.contains(QLatin1String(key)), "a key of the parser is missing");
}

void envelope(const QJsonObject &reply)
{
    JsonUtil::statusCode(reply);
    JsonUtil::isSuccess(reply);
    JsonUtil::message(reply);
    const QJsonValue payload = JsonUtil::payload(reply);
    JsonUtil::toText(payload);
    JsonUtil::toInt(payload);
    JsonUtil::toInt64(payload, -1);
    JsonUtil::toBool(payload);
    ReplyMap copied;
    JsonUtil::copyMembers(reply, reply.keys(), &copied);
    JsonUtil::copyMembers(reply, reply.keys(), &copied, false);
    for (const QJsonValue &element : {payload, reply.value(QLatin1String("data"))}) {
        if (element.isArray())
            JsonUtil::deleteMapList(JsonUtil::mapList(JsonUtil::toMapList(element.toArray())));
    }
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Core);
    JsonUtil::registerMetaTypes();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    const int listsBefore = JsonUtil::liveMapListCount();

    QJsonObject object;
    QString error;
    const bool isObject = JsonUtil::parseObject(reply, object, &error);
    FUZZ_CHECK(isObject == error.isEmpty(), "a parse failure without its reason");
    if (isObject)
        envelope(object);

    ReplyMap all;
    all.insert(QStringLiteral("kept"), 1);
    FUZZ_CHECK(JsonUtil::toVariantMap(reply, &all) == isObject, "toVariantMap disagrees with parseObject");
    FUZZ_CHECK(isObject || all.size() == 1, "a reply that is not an object changed the map");

    // The enter-live reply: its two user lists belong to whoever takes the map.
    ReplyMap room;
    FUZZ_CHECK(JsonUtil::enterLive(reply, &room) == isObject, "enterLive disagrees with parseObject");
    for (const QVariant &value : qAsConst(room))
        JsonUtil::deleteMapList(JsonUtil::mapList(value));
    FUZZ_CHECK(JsonUtil::liveMapListCount() == listsBefore, "a user list of the enter-live reply leaks");

    ReplyMap answer, live, playback, user, user2;
    JsonUtil::answer(&reply, &answer);
    checkKeys(answer, {"acquireCoin"});
    JsonUtil::liveProgress(reply, &live);
    checkKeys(live, {"token", "rewardCreditPoint", "rewardPromptTitle"});
    JsonUtil::playbackProgress(reply, &playback);
    checkKeys(playback, {"token", "rewardCreditPoint", "rewardPromptTitle"});
    JsonUtil::getUserInfo(reply, &user);
    checkKeys(user, {"name", "avatar"});
    JsonUtil::getUserInfo2(reply, &user2);
    checkKeys(user2, {"name", "avatar"});
    return 0;
}
