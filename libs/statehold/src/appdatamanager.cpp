/*
 * Holds the signed-in user and the current class in one process-wide object and logs every change.
 * Text from a page is parsed into a JSON object, its values pass through lenient converters, and
 * only members whose keys are present are overwritten; then the whole record is dumped. The login
 * token is registered with SecretMatcher as soon as it is stored and before the dump, so that
 * masked() can remove it from texts logged afterwards. The grade table is filled in the
 * constructor because setting a user looks up the grade's label there.
 */
#include "appdatamanager.h"

#include "secretmatcher.h"
#include "stateholdlogging.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

// One debug line per operation: "Func: <qualified name> Line: <n> ...".
#define STATE_LOG(func) qCDebug(lcStatehold).noquote() << "Func:" << (func) << "Line:" << __LINE__

namespace {

// The ids do not follow the school years: 178 comes before 27 here. The table becomes a QMap
// sorted by id, so iterating over it starts with 1 ("s1"), not with "p0".
const char kGradTableJson[] = R"([
    {"id": 178, "label": "p0", "value": "幼小"},
    {"id": 27,  "label": "p1", "value": "一年级"},
    {"id": 28,  "label": "p2", "value": "二年级"},
    {"id": 29,  "label": "p3", "value": "三年级"},
    {"id": 30,  "label": "p4", "value": "四年级"},
    {"id": 31,  "label": "p5", "value": "五年级"},
    {"id": 32,  "label": "p6", "value": "六年级"},
    {"id": 4,   "label": "j1", "value": "初一"},
    {"id": 5,   "label": "j2", "value": "初二"},
    {"id": 6,   "label": "j3", "value": "初三"},
    {"id": 1,   "label": "s1", "value": "高一"},
    {"id": 2,   "label": "s2", "value": "高二"},
    {"id": 3,   "label": "s3", "value": "高三"}
])";

const char kJsonFailed[] = "字符串转json失败，请检查是否格式正确";

// A number rounded to the nearest integer; one outside the 64-bit range gives 0
// rather than an undefined conversion.
qint64 roundToInt64(double number)
{
    // Has to come first, because every comparison with NaN is false and the range test below would
    // let it through.
    if (!std::isfinite(number))
        return 0;
    // Halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(number);
    // The bounds are -2^63, which qint64 can hold, and 2^63, which it cannot, hence "<" on one
    // side and ">=" on the other. The largest qint64, 9223372036854775807, becomes 2^63 as a
    // double and therefore gives 0.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return 0;
    return static_cast<qint64>(rounded);
}

// Ids travel as numbers or as decimal texts; anything unreadable is 0.
qint64 toInt64(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        bool ok = false;
        // A text keeps all digits of a large id, whereas a double is exact only up to 2^53. The
        // whole text must be an integer, so "12.5" and an empty text give 0.
        const qint64 number = value.toString().toLongLong(&ok, 10);
        return ok ? number : 0;
    }
    case QJsonValue::Double:
        return roundToInt64(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    // Null, arrays and objects end here.
    default:
        return 0;
    }
}

// Only a whole JSON number within 32 bits counts; texts such as "4" do not.
qint32 toIntegral32(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // 4.0 passes as 4, while 4.5 gives 0 instead of being rounded as in toInt64(). Both limits are
    // exact as doubles, so the comparisons are too.
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(number);
}

// A value of another kind empties the member.
QString toText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// parsed reports whether the text was a JSON document, not whether it was an object. "[1]" sets it
// to true and returns an empty object, so the callers change nothing and log no failure.
QJsonObject parseObject(const QString &text, bool *parsed)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    *parsed = !document.isNull();
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

AppDataManager *AppDataManager::m_sAppDataManager = nullptr;

// Created on first use and without a lock, which is one reason for keeping to the GUI thread.
AppDataManager *AppDataManager::getInstance()
{
    if (!m_sAppDataManager)
        m_sAppDataManager = new AppDataManager();
    return m_sAppDataManager;
}

void AppDataManager::freeSingleton()
{
    delete m_sAppDataManager;
    // Without the reset getInstance() would hand out the deleted object. As it is, a later call
    // starts again with an empty record, while references obtained earlier are no longer valid.
    m_sAppDataManager = nullptr;
}

AppDataManager::AppDataManager(QObject *parent)
    : QObject(parent)
{
    initGradInfo();
}

AppDataManager::~AppDataManager() = default;

const UserInfo &AppDataManager::getUserInfo()
{
    STATE_LOG("AppDataManager::getUserInfo");
    // This is a reference to the live record, so a caller that keeps it sees the changes of later
    // setters.
    return m_userInfo;
}

const ClassInfo &AppDataManager::getClassInfo()
{
    STATE_LOG("AppDataManager::getClassInfo");
    return m_classInfo;
}

void AppDataManager::setUserInfo(const QString &userJson)
{
    // The user text carries the login token, so the text itself is never logged.
    STATE_LOG("AppDataManager::setUserInfo");
    bool parsed = false;
    const QJsonObject object = parseObject(userJson, &parsed);
    // There is no return here: the object is empty after a failure, so no key matches, the record
    // stays as it was and is still dumped.
    if (!parsed)
        STATE_LOG("AppDataManager::setUserInfo") << kJsonFailed;

    // An absent key keeps the old value, but a key that is present with null or an unreadable
    // value resets the member to 0 or to an empty text.
    if (object.contains(QLatin1String("tmid")))
        m_userInfo.tmId = toInt64(object.value(QLatin1String("tmid")));
    if (object.contains(QLatin1String("nick")))
        m_userInfo.nickName = toText(object.value(QLatin1String("nick")));
    if (object.contains(QLatin1String("stage")))
        m_userInfo.stage = toText(object.value(QLatin1String("stage")));
    if (object.contains(QLatin1String("mobile")))
        m_userInfo.mobile = toText(object.value(QLatin1String("mobile")));
    if (object.contains(QLatin1String("lgtk"))) {
        m_userInfo.lgtk = toText(object.value(QLatin1String("lgtk")));
        // Must come before writeLogUserInfo(), which masks its texts against the registered
        // secrets.
        SecretMatcher::registerSecret(m_userInfo.lgtk);
    }
    if (object.contains(QLatin1String("grad"))) {
        // The label always follows the id: 1 gives "s1". The text "1" is read as 0, which is not
        // in the table, so the label becomes empty.
        m_userInfo.gradId = toIntegral32(object.value(QLatin1String("grad")));
        m_userInfo.grad = m_gradTable.value(m_userInfo.gradId).first;
    }
    writeLogUserInfo();
}

void AppDataManager::setUserInfo(const UserInfo &userInfo)
{
    STATE_LOG("AppDataManager::setUserInfo");
    // Replaces every member, including those the caller left at their defaults. The grade label is
    // taken as given and not looked up from gradId.
    m_userInfo = userInfo;
    SecretMatcher::registerSecret(m_userInfo.lgtk);
    writeLogUserInfo();
}

void AppDataManager::setUserTmId(qint64 tmId)
{
    STATE_LOG("AppDataManager::setUserTmId") << "tmId:" << tmId;
    m_userInfo.tmId = tmId;
    writeLogUserInfo();
}

void AppDataManager::setUserName(const QString &name)
{
    STATE_LOG("AppDataManager::setUserName") << "name:" << masked(name);
    m_userInfo.nickName = name;
    writeLogUserInfo();
}

void AppDataManager::setUserPortrait(const QString &portrait)
{
    STATE_LOG("AppDataManager::setUserPortrait") << "portrait:" << masked(portrait);
    m_userInfo.portrait = portrait;
    writeLogUserInfo();
}

void AppDataManager::setClassInfo(const QString &classJson)
{
    STATE_LOG("AppDataManager::setClassInfo") << "jsonString:" << masked(classJson);
    bool parsed = false;
    const QJsonObject object = parseObject(classJson, &parsed);
    if (!parsed)
        STATE_LOG("AppDataManager::setClassInfo") << kJsonFailed << masked(classJson);

    // The member is passed by reference and stays untouched when its key is absent, the same rule
    // as for the user text.
    const auto readInt64 = [&object](const char *key, qint64 &member) {
        const QLatin1String name(key);
        if (object.contains(name))
            member = toInt64(object.value(name));
    };
    readInt64("productId", m_classInfo.productId);
    readInt64("lessonId", m_classInfo.lessonId);
    readInt64("classId", m_classInfo.classId);
    readInt64("progress", m_classInfo.progress);
    if (object.contains(QLatin1String("subjectId")))
        m_classInfo.subjectId = toIntegral32(object.value(QLatin1String("subjectId")));
    // lessonName takes precedence: if it is present, liveRoomName is not looked at, even when
    // lessonName is not a text and so empties the member.
    if (object.contains(QLatin1String("lessonName")))
        m_classInfo.lessonName = toText(object.value(QLatin1String("lessonName")));
    else if (object.contains(QLatin1String("liveRoomName")))
        m_classInfo.lessonName = toText(object.value(QLatin1String("liveRoomName")));
    writeLogClassInfo();
}

void AppDataManager::setClassInfo(const ClassInfo &classInfo)
{
    STATE_LOG("AppDataManager::setClassInfo");
    // Replaces chatUrl as well, unlike the JSON overload, so the caller has to carry over the
    // current one to keep it.
    m_classInfo = classInfo;
    writeLogClassInfo();
}

void AppDataManager::setClassChatUrl(const QString &chatUrl)
{
    STATE_LOG("AppDataManager::setClassChatUrl") << "chatUrl:" << masked(chatUrl);
    m_classInfo.chatUrl = chatUrl;
    writeLogClassInfo();
}

void AppDataManager::writeLogUserInfo()
{
    // The login token is left out on purpose.
    STATE_LOG("AppDataManager::writeLogUserInfo") << "用户信息:"
        << "\ntmId:" << m_userInfo.tmId
        << "\nnickName:" << masked(m_userInfo.nickName)
        << "\nstage:" << masked(m_userInfo.stage)
        << "\nmobile:" << masked(m_userInfo.mobile)
        << "\ngrad:" << masked(m_userInfo.grad)
        << "\nportrait:" << masked(m_userInfo.portrait);
}

void AppDataManager::writeLogClassInfo()
{
    STATE_LOG("AppDataManager::writeLogClassInfo") << "课程信息:"
        << "\nproductId:" << m_classInfo.productId
        << "\nlessonId:" << m_classInfo.lessonId
        << "\nclassId:" << m_classInfo.classId
        << "\nprogress:" << m_classInfo.progress
        << "\nsubjectId:" << m_classInfo.subjectId
        << "\nlessonName:" << masked(m_classInfo.lessonName)
        << "\nchatUrl:" << masked(m_classInfo.chatUrl);
}

// Texts from pages (a chat URL, a class text) may carry the login token, which is
// registered as a secret when it is set; it is masked wherever it would appear in a log
// line, also when no log handler of the base library masks the line.
QString AppDataManager::masked(const QString &text) const
{
    return SecretMatcher::redact(text);
}

const GradTable &AppDataManager::getGradTable() const
{
    return m_gradTable;
}

void AppDataManager::initGradInfo()
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(kGradTableJson));
    // If the table could not be parsed it would stay empty, and every grade label with it.
    if (!document.isArray())
        return;
    const QJsonArray grades = document.array();
    for (const QJsonValue &grade : grades) {
        const QJsonObject entry = grade.toObject();
        // insert() replaces an existing entry, so of two grades with the same id only the later
        // would remain.
        m_gradTable.insert(entry.value(QLatin1String("id")).toInt(),
                           qMakePair(entry.value(QLatin1String("label")).toString(),
                                     entry.value(QLatin1String("value")).toString()));
    }
}
