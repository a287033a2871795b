#pragma once

#include "foundation_export.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// A heap list of heap maps handed inside a QVariant (reply lists such as user
// lists); whoever takes it out frees it with JsonUtil::deleteMapList.
using VariantMapPtrList = QList<QVariantMap *>;
Q_DECLARE_METATYPE(VariantMapPtrList *)

// Parsers of the service's replies into maps. Replies come in two envelopes
// (docs/service-api.md): {"code", "message"/"msg", "data"} and
// {"rpco", "msg", "rpbd"}; the helpers below read either.
class FOUNDATION_EXPORT JsonUtil
{
public:
    // False when the reply is not a JSON object; object is then empty.
    static bool parseObject(const QByteArray &reply, QJsonObject &object, QString *error = nullptr);

    // Every member of the reply object into the map (nested objects and
    // arrays as QVariantMap/QVariantList). False and an untouched map when the
    // reply is not a JSON object.
    static bool toVariantMap(const QByteArray &reply, QMap<QString, QVariant> *out);

    // The envelope: "rpco" when present, else "code"; -1 when neither is a number or numeric text.
    static int statusCode(const QJsonObject &reply);
    // "rpco" 200, or "code" 0 (200 accepted too) when there is no "rpco".
    static bool isSuccess(const QJsonObject &reply);
    // "msg", else "message".
    static QString message(const QJsonObject &reply);
    // "rpbd", else "data".
    static QJsonValue payload(const QJsonObject &reply);
    // The payload when it is an object, or the first object of a payload list; else empty.
    static QJsonObject payloadObject(const QJsonObject &reply);

    // Readings that tolerate the service sending numbers as text and the other way round.
    static QString toText(const QJsonValue &value);   // objects/arrays as compact JSON, null as empty
    static int toInt(const QJsonValue &value, int fallback = 0);
    static qint64 toInt64(const QJsonValue &value, qint64 fallback = 0);
    static bool toBool(const QJsonValue &value, bool fallback = false);

    // Copies the named members of source into out as text (absent members as
    // the empty text), or as their natural QVariant when asText is false.
    static void copyMembers(const QJsonObject &source, const QStringList &keys, QMap<QString, QVariant> *out,
                            bool asText = true);

    // A heap list of heap maps (one per object element, others skipped) in a QVariant.
    static QVariant toMapList(const QJsonArray &array);
    // Takes the list out of a QVariant; nullptr when it holds none.
    static VariantMapPtrList *mapList(const QVariant &value);
    static void deleteMapList(VariantMapPtrList *list);
    // An empty heap list for a parser to fill; counted until deleteMapList.
    static VariantMapPtrList *newMapList();
    // Lists made by newMapList and not yet freed: a leak check for tests.
    static int liveMapListCount();

    // The enter-live reply {"rpco", "msg", "rpbd": {room fields}} as the map
    // the live-room opener spreads: "rpco" (int), "rpbd" (its JSON text) and
    // the room fields it reads, each in the type it reads it (text, int, bool,
    // unsigned 64-bit, string list, or a heap map list for "linkVideoUsers"
    // and "userList", which the caller frees with deleteMapList). A field
    // missing from "rpbd" is taken from the top level; absent fields stay
    // absent. False and nothing added when the reply is not a JSON object.
    static bool enterLive(const QByteArray &reply, QMap<QString, QVariant> *out);

    // The small replies of study reporting and the in-class widgets
    // (docs/service-api.md). Each puts every key it names into the map, read
    // from the payload ("data"/"rpbd") or, when absent there, the top level;
    // a key the reply lacks reads as 0 or the empty text, and so does every
    // key of a reply that is not a JSON object or that carries a refusal.
    // True when the keys were read from a successful reply.
    static bool answer(const QByteArray *reply, QMap<QString, QVariant> *out);  // "acquireCoin" (int)
    // "token" (text), "rewardCreditPoint" (int), "rewardPromptTitle" (text); the
    // reward is read from the payload's "creditRewardVO" when the reply has one.
    static bool liveProgress(const QByteArray &reply, QMap<QString, QVariant> *out);
    static bool playbackProgress(const QByteArray &reply, QMap<QString, QVariant> *out);
    // "name" and "avatar" (texts) of the first user the reply lists: the GET
    // form names them "name"/"avatar", the POST form "userName"/"userPortrait".
    static bool getUserInfo(const QByteArray &reply, QMap<QString, QVariant> *out);
    static bool getUserInfo2(const QByteArray &reply, QMap<QString, QVariant> *out);

    // The reply forms of the live class (docs/service-api.md, "The live
    // class"). Each is a pure function of the reply bytes: it adds the keys it
    // finds and leaves absent keys absent, so a reply that is not a JSON
    // object, or a null reply or map, adds nothing. True when the reply was a
    // JSON object (a question: when it named a question type).
    // A question ("PROBLEM_START" of the chat page): "problemType",
    // "problemId" (texts), "options", "correct" (string lists).
    static bool begainAnswer(const QByteArray *reply, QMap<QString, QVariant> *out);
    // The same question inside the IM message {"type": "PROBLEM_START", "data": ...},
    // its data an object or the object's JSON text; a bare question is read too.
    static bool begainAnswerTencent(const QByteArray *reply, QMap<QString, QVariant> *out);
    // "rpco" (int) and "rpbd" (int: 0 before class, 1 in class, 2 over).
    static bool getRoomStatus(const QByteArray *reply, QMap<QString, QVariant> *out);
    // "rpco" (int), "pushStreamStatus", "lessonTimeStatus", "subClassStatus" (texts).
    static bool getClassStatus(const QByteArray *reply, QMap<QString, QVariant> *out);
    // The GET form of getUserInfo above, keys always present; a null reply adds nothing.
    static bool getUserInfo(const QByteArray *reply, QMap<QString, QVariant> *out);
    // The hand-up reply: "code" (int), "userResponderId" (text),
    // "rewardCreditPoint" (int), "rewardPromptTitle" (text).
    static bool hangUp(const QByteArray *reply, QMap<QString, QVariant> *out);
    // The upload reply: "code" (int), "url", "thumbnailUrl" (texts).
    static bool uploadFile(const QByteArray *reply, QMap<QString, QVariant> *out);

    // Recorded lessons (docs/service-api.md, "Recorded lessons"). Each record
    // is a heap map holding every key of its kind in the type named, read
    // from a number or a text alike; a key the service left out reads as 0,
    // false or the empty text. Elements that are no objects are skipped.
    // The marks: "vmList" into the map, a heap list of records (free it with
    // deleteMapList) with "shotTime" (qint64 ms), "markUser", "annotation",
    // "imageUrl" and "thumbnailUrl" (texts). No "vmList" when the reply is
    // refused, is no JSON object or carries no list; false then.
    static bool getPlaybackMarks(const QByteArray &reply, QMap<QString, QVariant> *out);
    // The mark list: question cards ("shotTime" (qint64 ms), "thirdId" (text),
    // "answerResult" (uint: 0 unanswered, 1 right, 2 wrong, others as sent;
    // one that cannot be read as such is kAnswerResultUnknown)) and red
    // envelopes ("shotTime", "redEnvelopeId", "liveRoomId" (text), "status"
    // (bool: already received)), appended to the caller's lists in the
    // reply's order; the caller deletes them (qDeleteAll). Nothing appended
    // and false for a reply that is refused or no JSON object.
    static bool getPlaybackMarkList(const QByteArray &reply, VariantMapPtrList *cards, VariantMapPtrList *envelopes);
    static constexpr uint kAnswerResultUnknown = 0xFFFFFFFFu;
    // The recorded barrage of a lesson (its chat as it ran): each message of
    // the reply's "list" (in the payload or else at the top level) that has a
    // "second" (0 or more) and a text "content", in the reply's order, as a
    // map with "second" (int), "content" (plain text, at most
    // kMaxBarrageChars), "messageType" (int: 1 a teacher's, else 0) and "nick"
    // (text). Other elements are skipped; at most kMaxBarrageMessages are
    // read. Nothing appended and false for a reply that is refused, no JSON
    // object or without a list.
    static bool getPlaybackBarrage(const QByteArray &reply, QList<QVariantMap> *messages);
    static constexpr int kMaxBarrageMessages = 20000;
    static constexpr int kMaxBarrageChars = 500;
    // The login-status reply: "value" (int; 1 when the student has signed in
    // on another device) from the payload or else the top level, absent when
    // the reply names none. True when the reply was a JSON object.
    static bool getLoginStatus(const QByteArray *reply, QMap<QString, QVariant> *out);

    // The skin service's replies (docs/service-api.md, "Skins"). Stricter than
    // isSuccess: "code" must be the number 0 (a text "0" is a refusal), and
    // the list and the user's skin need "data" too. False and an empty result
    // for anything else.
    // The skin list: "data" as a list (a "data" that is no list reads as none).
    static bool themeList(const QByteArray &reply, QJsonArray *list);
    // The user's skin: "data"/"userSkin" as an object (empty when it is none).
    static bool userTheme(const QByteArray &reply, QJsonObject *userSkin);
    // The change of skin: "code" alone decides; "data" need not be there.
    static bool setUserSkin(const QByteArray &reply);

    // The version check's reply (docs/service-api.md, "Version check"):
    // "isUpgrade" and "showExpiration" (bools), "maxVersion", "minVersion",
    // "targetVersion", "upgradeMode", "upgradeInstruction" and "downloadUrl"
    // (texts), read from the payload when it is an object, else from the top
    // level. Only the keys the reply holds go into the map (a null reads as
    // false or the empty text; a value of no such form leaves its key out),
    // so a reader can tell a whole reply by its eight keys. True when the
    // reply is a JSON object.
    static bool getVersionPlus(const QByteArray &reply, QMap<QString, QVariant> *out);

    // The stored login record (the login page's user JSON as the login table
    // keeps it, never a service reply): "lgtk", "tmid", "stage" and "mobile"
    // as texts (a number as its digits), "grad" as an int; every key always,
    // the empty text or 0 when the record lacks it or is no JSON object (then
    // false). The token is a secret: the map is never logged.
    static bool getLoginData(const QByteArray *record, QMap<QString, QVariant> *out);

    static void registerMetaTypes();
};
