#pragma once

// Analytics events with super properties. Tracked events are staged (in memory
// and in the staging file, so a crash loses nothing) and go to the collection
// address as one JSON array per Flush(). All calls are thread-safe; Flush()
// blocks its caller until the server answered or the timeout passed.

#include "analytics_export.h"

#include <QJsonObject>

#include <cstdint>
#include <string>

namespace sensors_analytics {

class ANALYTICS_EXPORT PropertiesNode
{
public:
    void SetString(const std::string &key, const std::string &value);
    void SetNumber(const std::string &key, double value);
    void SetNumber(const std::string &key, int64_t value);
    void SetNumber(const std::string &key, int value) { SetNumber(key, int64_t(value)); }
    void SetBool(const std::string &key, bool value);
    void Clear() { m_values = QJsonObject(); }

    QJsonObject toJson() const { return m_values; }

private:
    QJsonObject m_values;
};

class ANALYTICS_EXPORT Sdk
{
public:
    static constexpr int kFlushTimeoutMs = 10000;

    // serverUrl: the collection address (http or https). Records staged by an
    // earlier run in stagingFile are kept and sent with the next flush.
    static bool Init(const std::string &stagingFile, const std::string &serverUrl, const std::string &distinctId,
                     bool isLoginId, int maxStagingRecords);
    static void EnableLog(bool enable);
    static void RegisterSuperProperties(const PropertiesNode &properties);
    static void ClearSuperProperties();
    static void Track(const std::string &eventName, const PropertiesNode &properties);
    // true when every staged record was accepted (HTTP 2xx) or none was staged.
    static bool Flush();
    static void Shutdown();

    static bool IsInitialized();
    static int StagedCount();
    static void SetFlushTimeoutMs(int timeoutMs); // test hook; below 1 restores the default
};

} // namespace sensors_analytics
