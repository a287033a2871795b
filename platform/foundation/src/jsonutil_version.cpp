// The version check's reply: one reader for the start-up check and the
// settings dialog.
#include "jsonutil.h"

#include <QLocale>

#include <cmath>

namespace {

struct VersionKey
{
    const char *name;
    bool isFlag;
};

const VersionKey kVersionKeys[] = {
    {"isUpgrade", true},         {"maxVersion", false},      {"minVersion", false},
    {"showExpiration", true},    {"targetVersion", false},   {"upgradeMode", false},
    {"downloadUrl", false},      {"upgradeInstruction", false},
    // The older check's reply (the frame's VersionsManager::checkVersion).
    {"path", false},             {"updateLog", false},       {"versionCode", false},
    {"miniVersion", false},
};

// False when the value has no reading of that kind: the key then stays out.
bool readFlag(const QJsonValue &value, bool &flag)
{
    if (value.isNull()) {
        flag = false;
        return true;
    }
    if (!value.isBool() && !value.isDouble() && !value.isString())
        return false;
    // A text that names no truth value is no flag.
    const bool asTrue = JsonUtil::toBool(value, true);
    const bool asFalse = JsonUtil::toBool(value, false);
    if (asTrue != asFalse)
        return false;
    flag = asTrue;
    return true;
}

bool readText(const QJsonValue &value, QString &text)
{
    if (value.isObject() || value.isArray() || value.isUndefined())
        return false;
    // A version sent as a number (8.1) reads as it was written, not as the
    // nearest double's seventeen digits.
    if (value.isDouble() && !std::isnan(value.toDouble())) {
        text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    text = JsonUtil::toText(value);
    return true;
}

} // namespace

bool JsonUtil::getVersionPlus(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!out || !parseObject(reply, object))
        return false;
    const QJsonValue data = payload(object);
    const QJsonObject fields = data.isObject() ? data.toObject() : object;
    for (const VersionKey &key : kVersionKeys) {
        const QLatin1String name(key.name);
        if (!fields.contains(name))
            continue;
        const QJsonValue value = fields.value(name);
        if (key.isFlag) {
            bool flag = false;
            if (readFlag(value, flag))
                out->insert(name, flag);
        } else {
            QString text;
            if (readText(value, text))
                out->insert(name, text);
        }
    }
    return true;
}
