// The service's replies as the foundation library reads them: every reply
// parser of JsonUtil on the same bytes, the envelope readings the other
// replies go through, and the version check's readings of its reply. A reply is whatever the server (or anything between)
// sent; the parsers must answer with a clear failure, never fault, and hand
// over nothing they do not also free.

#include "fuzzapp.h"
#include "fuzztarget.h"

#include "httputil.h"
#include "jsonutil.h"
#include "tencentconfhubjsonutil.h"
#include "versionutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QVariant>

#include <vector>

namespace {

using ReplyMap = QMap<QString, QVariant>;

// The small replies: each puts every key it names into the map, whatever came.
// A parser added to JsonUtil gets its row here.
struct SmallReply {
    const char *name;
    bool (*parse)(const QByteArray &reply, ReplyMap *out);
    std::vector<const char *> keys;
};

const SmallReply kSmallReplies[] = {
    {"answer", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::answer(&r, out); }, {"acquireCoin"}},
    {"liveProgress", JsonUtil::liveProgress, {"token", "rewardCreditPoint", "rewardPromptTitle"}},
    {"playbackProgress", JsonUtil::playbackProgress, {"token", "rewardCreditPoint", "rewardPromptTitle"}},
    {"getUserInfo", JsonUtil::getUserInfo, {"name", "avatar"}},
    {"getUserInfo2", JsonUtil::getUserInfo2, {"name", "avatar"}},
    // The version check's reply: only the keys it holds, the two flags as bools, the rest as texts.
    {"getVersionPlus", [](const QByteArray &r, ReplyMap *out) {
         const bool ok = JsonUtil::getVersionPlus(r, out);
         FUZZ_CHECK(out->size() <= 8, "a version key the reply cannot have");
         for (auto it = out->cbegin(); it != out->cend(); ++it) {
             const bool flag = it.key() == QLatin1String("isUpgrade") || it.key() == QLatin1String("showExpiration");
             FUZZ_CHECK(it.value().userType() == (flag ? int(QMetaType::Bool) : int(QMetaType::QString)),
                        "a version key of the wrong type");
         }
         return ok;
     }, {}},
    // The live class's replies: no key promised whatever came.
    {"begainAnswer", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::begainAnswer(&r, out); }, {}},
    {"begainAnswerTencent", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::begainAnswerTencent(&r, out); }, {}},
    {"getRoomStatus", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::getRoomStatus(&r, out); }, {}},
    {"getClassStatus", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::getClassStatus(&r, out); }, {}},
    {"getUserInfo (live class)", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::getUserInfo(&r, out); }, {}},
    {"hangUp", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::hangUp(&r, out); }, {}},
    {"uploadFile", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::uploadFile(&r, out); }, {}},
    {"getTencentnetworkQuality", [](const QByteArray &r, ReplyMap *out) { return TencentConfhubJsonUtil::getTencentnetworkQuality(&r, out); }, {}},
    // Recorded lessons: the marks' list belongs to whoever takes the map, the
    // mark list's records to the caller; every record holds every key of its kind.
    {"getPlaybackMarks", [](const QByteArray &r, ReplyMap *out) {
         ReplyMap marks;
         const bool ok = JsonUtil::getPlaybackMarks(r, &marks);
         VariantMapPtrList *list = JsonUtil::mapList(marks.value(QStringLiteral("vmList")));
         FUZZ_CHECK(ok == (list != nullptr), "a list of marks without its answer, or the other way round");
         for (const QVariantMap *mark : list ? *list : VariantMapPtrList())
             FUZZ_CHECK(mark->size() == 5 && mark->value(QStringLiteral("shotTime")).userType() == QMetaType::LongLong,
                        "a mark without its keys");
         out->insert(QStringLiteral("marks"), list ? list->size() : -1);
         JsonUtil::deleteMapList(list);
         return ok;
     }, {"marks"}},
    {"getPlaybackMarkList", [](const QByteArray &r, ReplyMap *out) {
         VariantMapPtrList cards, envelopes;
         const bool ok = JsonUtil::getPlaybackMarkList(r, &cards, &envelopes);
         FUZZ_CHECK(ok || (cards.isEmpty() && envelopes.isEmpty()), "a refused mark list handed over records");
         for (const QVariantMap *card : qAsConst(cards))
             FUZZ_CHECK(card->size() == 3 && card->value(QStringLiteral("answerResult")).userType() == QMetaType::UInt,
                        "a question card without its keys");
         for (const QVariantMap *envelope : qAsConst(envelopes))
             FUZZ_CHECK(envelope->size() == 4 && envelope->value(QStringLiteral("status")).userType() == QMetaType::Bool,
                        "a red envelope without its keys");
         out->insert(QStringLiteral("records"), cards.size() + envelopes.size());
         qDeleteAll(cards);
         qDeleteAll(envelopes);
         return ok;
     }, {"records"}},
    {"getPlaybackBarrage", [](const QByteArray &r, ReplyMap *out) {
         QList<QVariantMap> messages;
         const bool ok = JsonUtil::getPlaybackBarrage(r, &messages);
         FUZZ_CHECK(ok || messages.isEmpty(), "a refused barrage handed over messages");
         FUZZ_CHECK(messages.size() <= JsonUtil::kMaxBarrageMessages, "a barrage beyond its bound");
         for (const QVariantMap &message : qAsConst(messages))
             FUZZ_CHECK(message.size() == 4 && message.value(QStringLiteral("second")).toInt() >= 0
                            && message.value(QStringLiteral("content")).toString().size() <= JsonUtil::kMaxBarrageChars,
                        "a barrage message without its keys or beyond its bounds");
         out->insert(QStringLiteral("messages"), messages.size());
         return ok;
     }, {"messages"}},
    {"getLoginStatus", [](const QByteArray &r, ReplyMap *out) { return JsonUtil::getLoginStatus(&r, out); }, {}},
    // The stored login record the frame copies: every key, "grad" an int, the others texts.
    {"getLoginData", [](const QByteArray &r, ReplyMap *out) {
         const bool ok = JsonUtil::getLoginData(&r, out);
         FUZZ_CHECK(out->value(QStringLiteral("grad")).userType() == QMetaType::Int, "a grade that is no int");
         for (const char *key : {"lgtk", "tmid", "stage", "mobile"})
             FUZZ_CHECK(out->value(QLatin1String(key)).userType() == QMetaType::QString, "a login key that is no text");
         return ok;
     }, {"lgtk", "tmid", "stage", "grad", "mobile"}},
    {"screenShotBound", [](const QByteArray &r, ReplyMap *out) {
         out->insert(QStringLiteral("bound"), HttpUtil::screenShotBound(r));
         return true;
     }, {"bound"}},
    // The skin service's readers: a refusal hands over nothing.
    {"themeList", [](const QByteArray &r, ReplyMap *out) {
         QJsonArray list{1};
         const bool ok = JsonUtil::themeList(r, &list);
         FUZZ_CHECK(ok || list.isEmpty(), "a refused skin list handed over skins");
         out->insert(QStringLiteral("skins"), list.size());
         return ok;
     }, {"skins"}},
    {"userTheme", [](const QByteArray &r, ReplyMap *out) {
         QJsonObject skin{{QStringLiteral("stale"), 1}};
         const bool ok = JsonUtil::userTheme(r, &skin);
         FUZZ_CHECK(ok || skin.isEmpty(), "a refused user skin handed over a skin");
         out->insert(QStringLiteral("skinCode"), skin.value(QStringLiteral("skinCode")).toString());
         return ok;
     }, {"skinCode"}},
    {"setUserSkin", [](const QByteArray &r, ReplyMap *out) {
         const bool ok = JsonUtil::setUserSkin(r);
         const QJsonValue code = QJsonDocument::fromJson(r).object().value(QStringLiteral("code"));
         FUZZ_CHECK(!ok || (code.isDouble() && code.toDouble() == 0), "a skin change taken without the number 0");
         out->insert(QStringLiteral("taken"), ok);
         return ok;
     }, {"taken"}},
};

// What the version check keeps of its reply and compares with the installed
// version; an order of versions holds both ways round.
void versionReadings(const QByteArray &bytes)
{
    ReplyMap reply;
    JsonUtil::getVersionPlus(bytes, &reply);
    VersionUtil::setVersionInfo(reply);
    VersionUtil::isValidVersion();
    VersionUtil::isLatestVersion();
    const QString a = reply.value(QStringLiteral("minVersion")).toString();
    const QString b = reply.value(QStringLiteral("targetVersion")).toString();
    FUZZ_CHECK(VersionUtil::compare(a, b) == -VersionUtil::compare(b, a), "versions ordered one way only");
    FUZZ_CHECK(VersionUtil::compare(a, a) == 0, "a version unequal to itself");
    VersionUtil::setVersionInfo({});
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

    for (const SmallReply &parser : kSmallReplies) {
        ReplyMap map;
        parser.parse(reply, &map);
        for (const char *key : parser.keys)
            FUZZ_CHECK(map.contains(QLatin1String(key)), "a key of the parser is missing");
    }

    versionReadings(reply);
    return 0;
}
