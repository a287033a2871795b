/*
 * Answers the TIM SDK's C functions inside the process, with one shared TimSimulator as the whole
 * service. A call is recorded, sent to the relay if there is one, and answered at once; functions
 * that take a TIMCommCallback queue their outcome for the SDK's thread, where state changes before
 * the callback runs. Incoming messages reach the same thread through SimFarSide, and login and
 * membership, where they matter, are checked at delivery. One non-recursive mutex guards the
 * shared state, so helpers that lock it must be called without it, and user callbacks run
 * unlocked.
 */
#include "timsimulator.h"

#include "imrelay.h"
#include "simthread.h"
#include "timsdk.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <atomic>
#include <mutex>
#include <vector>

namespace tim {
namespace sim {

namespace {

const QString kEngine = QStringLiteral("tim");

// Null becomes an empty string, so recorded arguments cannot tell a null from an empty one; other
// text is decoded as UTF-8.
QString text(const char *value)
{
    return QString::fromUtf8(value ? value : "");
}

// One registration; callback and userData together are its identity, so one function may be
// registered twice with different userData.
struct Receiver {
    TIMRecvNewMsgCallback callback;
    const void *userData;
};

// Keeps no state of its own: each method queues a message array through deliverMessages().
// Declared here because State holds one by value, and defined further down because the bodies need
// State.
class SimFarSide : public ImFarSide
{
public:
    void oneToOneMessage(const std::string &sender, const std::string &text) override;
    void groupMessage(const std::string &groupId, const std::string &sender, const std::string &text) override;
    void systemMessage(const std::string &text) override;
    void rawMessages(const std::string &jsonArray) override;
};

} // namespace

// Everything the C functions and the simulator share. The mutex guards the fields other than
// thread and farSide, which are reached without it; result(), outcome(), post() and the relay
// functions lock it themselves, so call them unlocked.
struct TimSimulator::State {
    mutable std::mutex mutex;
    simcore::SimThread thread{"tim-sdk"};
    QHash<QString, int> results;
    QHash<QString, int> outcomes;
    bool initialized = false;
    quint64 sdkAppId = 0;
    QString sdkConfig;
    bool loggedIn = false;
    std::string userId;
    QSet<QString> groups;
    std::vector<Receiver> receivers;
    // Declared before relay, so that destruction closes the link first and the far side outlives
    // it.
    SimFarSide farSide;
    bool eventsHeld = false;
    std::vector<std::function<void()>> held;
    // From TIMInit to TIMUninit, when the process has a relay.
    std::unique_ptr<simcore::RelayLink> relay;

    // Opens the relay link unless it is open (a second TIMInit keeps it).
    void attachRelay()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (relay)
                return;
        }
        // Opened without the lock. If another thread stored a link meanwhile, relay keeps that
        // one, and this one is closed on return, after the lock declared below it is released.
        std::unique_ptr<simcore::RelayLink> link = openImRelay(&farSide);
        std::lock_guard<std::mutex> lock(mutex);
        if (!relay)
            relay.swap(link);
    }
    // Closed outside the lock: a far-side event in flight may be waiting for it.
    void detachRelay()
    {
        // Declared outside the locked block, so the link taken from relay is destroyed only at the
        // end of the function. With relay then null, record() stops sending, and a second detach
        // does nothing.
        std::unique_ptr<simcore::RelayLink> link;
        {
            std::lock_guard<std::mutex> lock(mutex);
            link.swap(relay);
        }
    }

    // Runs event on the SDK's thread, or keeps it for the next flush while held.
    void post(std::function<void()> event)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (eventsHeld) {
                held.push_back(std::move(event));
                return;
            }
        }
        thread.post(std::move(event));
    }

    int result(const char *function) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return results.value(QString::fromLatin1(function), 0);
    }
    int outcome(const char *function) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return outcomes.value(QString::fromLatin1(function), 0);
    }
};

TimSimulator::TimSimulator()
    : d(new State)
{
}

TimSimulator::~TimSimulator() = default;

// Created once and never deleted, so events still running on the SDK's thread at process exit find
// it alive.
TimSimulator *TimSimulator::instance()
{
    static TimSimulator *simulator = new TimSimulator;
    return simulator;
}

TimSimulator::State &TimSimulator::state()
{
    return *d;
}

void TimSimulator::reset()
{
    clearCalls();
    // Comes before the lock because detachRelay() takes the same mutex.
    d->detachRelay();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->results.clear();
    d->outcomes.clear();
    d->initialized = false;
    d->sdkAppId = 0;
    d->sdkConfig.clear();
    d->loggedIn = false;
    d->userId.clear();
    d->groups.clear();
    d->receivers.clear();
    d->eventsHeld = false;
    // Held events are discarded without running, so their callbacks are never called.
    d->held.clear();
}

// A non-zero result is returned at once in place of the normal answer: after setResult("TIMLogin",
// 7), admit() gives 7, and TIMLogin returns it without logging in or calling back. Zero restores
// the normal rules.
void TimSimulator::setResult(const QString &function, int result)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->results.insert(function, result);
}

// The call itself can still return TIM_OK; code reaches its callback later. It is read when the
// call is made, so changing it afterwards does not affect a report already queued.
void TimSimulator::setOutcome(const QString &function, int code)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->outcomes.insert(function, code);
}

bool TimSimulator::initialized() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->initialized;
}

quint64 TimSimulator::sdkAppId() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sdkAppId;
}

QString TimSimulator::sdkConfig() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sdkConfig;
}

bool TimSimulator::loggedIn() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->loggedIn;
}

// Gives the last user who logged in, since neither TIMLogout nor TIMUninit clears the id; reset()
// does.
QString TimSimulator::userId() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return QString::fromStdString(d->userId);
}

QStringList TimSimulator::joinedGroups() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QStringList groups = d->groups.values();
    groups.sort();
    return groups;
}

int TimSimulator::receiverCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->receivers.size());
}

std::thread::id TimSimulator::callbackThreadId() const
{
    return d->thread.id();
}

ImFarSide *TimSimulator::farSide()
{
    return &d->farSide;
}

void TimSimulator::flush()
{
    std::vector<std::function<void()>> held;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        held.swap(d->held);
    }
    // Posted to the thread directly: post() would put them back into held while eventsHeld is
    // still true.
    for (auto &event : held)
        d->thread.post(std::move(event));
    d->thread.runAndWait([] {});
}

void TimSimulator::setEventsHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->eventsHeld = held;
    }
    if (!held)
        flush();
}

namespace {

TimSimulator::State &sdk()
{
    return TimSimulator::instance()->state();
}

// Runs before a function decides its answer, so refused calls are recorded and relayed too.
// Sending under the mutex keeps detachRelay() from closing the link midway; the caller must not
// hold the mutex.
void record(const char *function, const QVariantMap &args = {})
{
    TimSimulator::instance()->recordCall({kEngine, QString::fromLatin1(function), args});
    std::lock_guard<std::mutex> lock(sdk().mutex);
    if (sdk().relay)
        sdk().relay->send(QString::fromLatin1(function), args);
}

// Reports code to cb on the SDK's thread; before, apply runs there with the code.
void report(const char *function, TIMCommCallback cb, const void *userData, int code,
            const std::string &params = std::string(), std::function<void(int)> apply = nullptr)
{
    const QString name = QString::fromLatin1(function);
    sdk().post([name, cb, userData, code, params, apply] {
        // State changes first, so the callback already sees it, for example a login that counts
        // when it calls TIMGroupJoin. This also happens with a null cb, but then no delivery is
        // announced.
        if (apply)
            apply(code);
        if (!cb)
            return;
        cb(code, code == 0 ? "" : "simulated failure", params.c_str(), userData);
        TimSimulator::instance()->announceDelivered(kEngine, name);
    });
}

// Hands a new-message array to every receiver, when keep says so on the SDK's thread.
void deliverMessages(const std::string &array, std::function<bool(TimSimulator::State &)> keep)
{
    // keep is tested when the event runs, not when it is queued, so a message queued behind a
    // successful login is still delivered. It runs under the mutex and must not lock it.
    sdk().post([array, keep] {
        std::vector<Receiver> receivers;
        {
            TimSimulator::State &s = sdk();
            std::lock_guard<std::mutex> lock(s.mutex);
            if (!keep(s))
                return;
            // Copied so that the callbacks run unlocked and may call SDK functions, even add a
            // receiver; a newcomer gets the next message.
            receivers = s.receivers;
        }
        if (receivers.empty())
            return;
        for (const Receiver &receiver : receivers)
            receiver.callback(array.c_str(), receiver.userData);
        TimSimulator::instance()->announceDelivered(kEngine, QStringLiteral("TIMRecvNewMsg"));
    });
}

std::string messageArray(const std::string &convId, TIMConvType kind, const std::string &sender,
                         const std::string &data)
{
    static std::atomic<long long> counter{0};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject element{{"elem_type", TIM_ELEM_CUSTOM}, {"custom_elem_data", QString::fromStdString(data)}};
    QJsonObject message{{"message_conv_id", QString::fromStdString(convId)},
                        {"message_conv_type", int(kind)},
                        {"message_sender", QString::fromStdString(sender)},
                        {"message_is_read", false},
                        {"message_msg_id", QStringLiteral("sim-%1").arg(++counter)},
                        {"message_client_time", now},
                        {"message_server_time", now},
                        {"message_elem_array", QJsonArray{element}}};
    return QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact).toStdString();
}

void SimFarSide::oneToOneMessage(const std::string &sender, const std::string &text)
{
    deliverMessages(messageArray(sender, TIM_CONV_ONE_TO_ONE, sender, text),
                    [](TimSimulator::State &s) { return s.loggedIn; });
}

void SimFarSide::groupMessage(const std::string &groupId, const std::string &sender, const std::string &text)
{
    const QString group = QString::fromStdString(groupId);
    // Membership is matched by exact group id at delivery, so a message for a group left in the
    // meantime is dropped.
    deliverMessages(messageArray(groupId, TIM_CONV_GROUP, sender, text),
                    [group](TimSimulator::State &s) { return s.loggedIn && s.groups.contains(group); });
}

void SimFarSide::systemMessage(const std::string &text)
{
    deliverMessages(messageArray("@TIM#SYSTEM", TIM_CONV_SYSTEM, "@TIM#SYSTEM", text),
                    [](TimSimulator::State &s) { return s.loggedIn; });
}

void SimFarSide::rawMessages(const std::string &jsonArray)
{
    deliverMessages(jsonArray, [](TimSimulator::State &) { return true; });
}

// The call's immediate answer: the chosen result, else what the state allows.
int admit(const char *function, bool needsLogin)
{
    // result() locks and releases the mutex itself, so it has to be called before the lock below.
    // A chosen result wins even before TIMInit.
    const int chosen = sdk().result(function);
    if (chosen != 0)
        return chosen;
    std::lock_guard<std::mutex> lock(sdk().mutex);
    if (!sdk().initialized)
        return TIM_ERR_NOT_INITIALIZED;
    if (needsLogin && !sdk().loggedIn)
        return TIM_ERR_NOT_LOGGED_IN;
    return TIM_OK;
}

bool isJsonObject(const char *json)
{
    if (!json)
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

} // namespace

} // namespace sim
} // namespace tim

using tim::sim::admit;
using tim::sim::isJsonObject;
using tim::sim::record;
using tim::sim::report;
using tim::sim::sdk;
using tim::sim::text;

extern "C" {

int TIMInit(uint64_t sdk_app_id, const char *json_sdk_config)
{
    // Attached before recording, so that TIMInit itself goes out over the relay.
    sdk().attachRelay();
    record("TIMInit", {{"sdkAppId", quint64(sdk_app_id)}, {"config", text(json_sdk_config)}});
    const int chosen = sdk().result("TIMInit");
    if (chosen != 0)
        return chosen;
    // admit() is not used, as it would refuse a call made before initialization. A repeated
    // TIMInit replaces the app id and config but keeps login, groups and receivers.
    std::lock_guard<std::mutex> lock(sdk().mutex);
    sdk().initialized = true;
    sdk().sdkAppId = sdk_app_id;
    sdk().sdkConfig = text(json_sdk_config);
    return TIM_OK;
}

int TIMUninit(void)
{
    record("TIMUninit");
    const int chosen = sdk().result("TIMUninit");
    if (chosen != 0)
        return chosen;
    {
        std::lock_guard<std::mutex> lock(sdk().mutex);
        sdk().initialized = false;
        sdk().loggedIn = false;
        sdk().groups.clear();
        sdk().receivers.clear();
    }
    // TIMUninit was recorded while the link was open, so the relay hears of it. A chosen error
    // returns earlier and keeps the link.
    sdk().detachRelay();
    return TIM_OK;
}

int TIMLogin(const char *user_id, const char *user_sig, TIMCommCallback cb, const void *user_data)
{
    record("TIMLogin", {{"userId", text(user_id)}, {"userSig", text(user_sig)}});
    const int answer = admit("TIMLogin", false);
    if (answer != TIM_OK)
        return answer;
    if (!user_id || !*user_id)
        return TIM_ERR_PARAMETER;
    const std::string id(user_id);
    report("TIMLogin", cb, user_data, sdk().outcome("TIMLogin"), std::string(), [id](int code) {
        if (code != 0)
            return;
        std::lock_guard<std::mutex> lock(sdk().mutex);
        sdk().loggedIn = true;
        sdk().userId = id;
    });
    return TIM_OK;
}

int TIMLogout(TIMCommCallback cb, const void *user_data)
{
    record("TIMLogout");
    const int answer = admit("TIMLogout", false);
    if (answer != TIM_OK)
        return answer;
    report("TIMLogout", cb, user_data, sdk().outcome("TIMLogout"), std::string(), [](int code) {
        if (code != 0)
            return;
        std::lock_guard<std::mutex> lock(sdk().mutex);
        sdk().loggedIn = false;
        sdk().groups.clear();
    });
    return TIM_OK;
}

int TIMGroupJoin(const char *group_id, const char *hello_msg, TIMCommCallback cb, const void *user_data)
{
    record("TIMGroupJoin", {{"groupId", text(group_id)}, {"helloMsg", text(hello_msg)}});
    const int answer = admit("TIMGroupJoin", true);
    if (answer != TIM_OK)
        return answer;
    const QString group = text(group_id);
    report("TIMGroupJoin", cb, user_data, sdk().outcome("TIMGroupJoin"), std::string(), [group](int code) {
        // Already being a member also counts as joined, so the group's messages get through,
        // though the callback still receives that code with the failure text.
        if (code != 0 && code != TIM_CODE_ALREADY_GROUP_MEMBER)
            return;
        std::lock_guard<std::mutex> lock(sdk().mutex);
        sdk().groups.insert(group);
    });
    return TIM_OK;
}

int TIMGroupQuit(const char *group_id, TIMCommCallback cb, const void *user_data)
{
    record("TIMGroupQuit", {{"groupId", text(group_id)}});
    const int answer = admit("TIMGroupQuit", true);
    if (answer != TIM_OK)
        return answer;
    const QString group = text(group_id);
    report("TIMGroupQuit", cb, user_data, sdk().outcome("TIMGroupQuit"), std::string(), [group](int code) {
        if (code != 0)
            return;
        std::lock_guard<std::mutex> lock(sdk().mutex);
        sdk().groups.remove(group);
    });
    return TIM_OK;
}

int TIMMsgSendNewMsg(const char *conv_id, enum TIMConvType conv_type, const char *json_msg_param,
                     TIMCommCallback cb, const void *user_data)
{
    record("TIMMsgSendNewMsg", {{"convId", text(conv_id)}, {"convType", int(conv_type)}, {"message", text(json_msg_param)}});
    const int answer = admit("TIMMsgSendNewMsg", true);
    if (answer != TIM_OK)
        return answer;
    if (!conv_id || !*conv_id)
        return TIM_ERR_PARAMETER;
    if (!isJsonObject(json_msg_param))
        return TIM_ERR_JSON;
    report("TIMMsgSendNewMsg", cb, user_data, sdk().outcome("TIMMsgSendNewMsg"), json_msg_param);
    return TIM_OK;
}

int TIMMsgReportReaded(const char *conv_id, enum TIMConvType conv_type, const char *json_msg_param,
                       TIMCommCallback cb, const void *user_data)
{
    record("TIMMsgReportReaded", {{"convId", text(conv_id)}, {"convType", int(conv_type)}, {"message", text(json_msg_param)}});
    const int answer = admit("TIMMsgReportReaded", true);
    if (answer != TIM_OK)
        return answer;
    // Nothing is stored for read state, and the JSON is not checked; the callback gets empty
    // params.
    report("TIMMsgReportReaded", cb, user_data, sdk().outcome("TIMMsgReportReaded"));
    return TIM_OK;
}

void TIMAddRecvNewMsgCallback(TIMRecvNewMsgCallback cb, const void *user_data)
{
    record("TIMAddRecvNewMsgCallback");
    if (!cb)
        return;
    std::lock_guard<std::mutex> lock(sdk().mutex);
    // The function returns nothing, so a registration before TIMInit is dropped silently.
    if (!sdk().initialized)
        return;
    for (const auto &receiver : sdk().receivers) {
        if (receiver.callback == cb && receiver.userData == user_data)
            return;
    }
    sdk().receivers.push_back({cb, user_data});
}

} // extern "C"
