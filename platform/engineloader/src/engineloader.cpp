#include "engineloader.h"

#include "engineloaderlogging.h"
#include "simcoreentries.h"

#include <QByteArray>

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <type_traits>

namespace engineloader {

namespace {

// What an entry of a library that could not be loaded does: nothing, and answers
// null, which every maker's caller already takes as a failure.
template <typename Function>
struct Failing;
template <typename Result, typename... Arguments>
struct Failing<Result (*)(Arguments...)>
{
    static Result call(Arguments...) { return Result(); }
};

// The IM calls answer a code, where 0 would read as success.
template <typename Function>
struct FailingTim;
template <typename... Arguments>
struct FailingTim<int (*)(Arguments...)>
{
    static int call(Arguments...) { return TIM_ERR_NOT_INITIALIZED; }
};
template <typename... Arguments>
struct FailingTim<void (*)(Arguments...)>
{
    static void call(Arguments...) {}
};

template <typename Visit>
void forEachSlot(trtc::Entries &t, Visit &&visit)
{
    visit(t.sharedCloud);
    visit(t.destroySharedCloud);
}

template <typename Visit>
void forEachSlot(agora::Entries &t, Visit &&visit)
{
    visit(t.createAgoraRtcEngine);
    visit(t.createRtmService);
}

// The folder of this library: the engines lie next to it, in the build as in the
// installed tree.
QByteArray ownFolder()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) == 0 || !info.dli_fname)
        return {};
    const QByteArray path(info.dli_fname);
    return path.left(path.lastIndexOf('/') + 1);
}

// Global, as a linked library would be: what the engine defines that its callers
// also hold (type information of the interfaces) stays one. Never closed.
void *openLibrary(const char *fileName)
{
    // Next to this library first: a bare name is searched along the caller's run
    // path, which an interceptor of dlopen (a sanitizer's) would stand in for.
    const QByteArray beside = ownFolder() + fileName;
    if (void *handle = dlopen(beside.constData(), RTLD_NOW | RTLD_GLOBAL))
        return handle;
    if (void *handle = dlopen(fileName, RTLD_NOW | RTLD_GLOBAL))
        return handle;
    qCWarning(lcEngineloader).noquote() << "cannot load" << fileName << ":" << dlerror();
    return nullptr;
}

struct Relay
{
    std::mutex mutex;
    bool configured = false;
    // Given to the shared layer since it was last configured here.
    bool handedOn = false;
    QString url;
    QString key;
};

Relay &relay()
{
    static Relay instance;
    return instance;
}

// Hands the relay address to the engines' shared layer when it is in the process.
void handRelayOn(void *scope)
{
    Relay &r = relay();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.configured || r.handedOn)
        return;
    using GetEntries = const simcore::Entries *(*)();
    const auto get = reinterpret_cast<GetEntries>(dlsym(scope, "simcore_entries"));
    if (const simcore::Entries *entries = get ? get() : nullptr) {
        entries->configureRelay(r.url, r.key);
        r.handedOn = true;
    }
}

// Loads `fileName` and fills `table` from its entries; true when every entry was found.
// A library that lacks any is not used at all: a half-filled table would let a caller
// make what it then cannot release.
template <typename Entries>
bool loadEntries(const char *fileName, const char *entriesName, Entries &table)
{
    if (void *handle = openLibrary(fileName)) {
        using GetEntries = const Entries *(*)();
        const auto get = reinterpret_cast<GetEntries>(dlsym(handle, entriesName));
        if (const Entries *entries = get ? get() : nullptr) {
            table = *entries;
            bool complete = true;
            forEachSlot(table, [&](auto &slot) { complete = complete && slot; });
            if (complete) {
                handRelayOn(handle);
                return true;
            }
        }
        qCWarning(lcEngineloader) << fileName << "lacks the entries the wrappers call: not used";
    }
    forEachSlot(table, [](auto &slot) { slot = &Failing<std::decay_t<decltype(slot)>>::call; });
    return false;
}

bool loadTim(TimFunctions &table)
{
    if (void *handle = openLibrary(ENGINELOADER_TIM)) {
        bool complete = true;
#define ENGINELOADER_RESOLVE(name)                                                  \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, #name));     \
    complete = complete && table.name;
        ENGINELOADER_TIM_FUNCTIONS(ENGINELOADER_RESOLVE)
#undef ENGINELOADER_RESOLVE
        if (complete) {
            handRelayOn(handle);
            return true;
        }
        qCWarning(lcEngineloader) << ENGINELOADER_TIM << "lacks functions the wrappers call: not used";
    }
#define ENGINELOADER_FAIL(name) table.name = &FailingTim<decltype(table.name)>::call;
    ENGINELOADER_TIM_FUNCTIONS(ENGINELOADER_FAIL)
#undef ENGINELOADER_FAIL
    return false;
}

std::atomic<bool> g_trtcLoaded{false};
std::atomic<bool> g_agoraLoaded{false};
std::atomic<bool> g_timLoaded{false};

} // namespace

const trtc::Entries &trtcEntries()
{
    static const trtc::Entries entries = [] {
        trtc::Entries table{};
        g_trtcLoaded = loadEntries(ENGINELOADER_TRTC, "trtc_entries", table);
        return table;
    }();
    return entries;
}

const agora::Entries &agoraEntries()
{
    static const agora::Entries entries = [] {
        agora::Entries table{};
        g_agoraLoaded = loadEntries(ENGINELOADER_AGORA, "agora_entries", table);
        return table;
    }();
    return entries;
}

const TimFunctions &timFunctions()
{
    static const TimFunctions functions = [] {
        TimFunctions table{};
        g_timLoaded = loadTim(table);
        return table;
    }();
    return functions;
}

bool trtcLoaded()
{
    return g_trtcLoaded.load();
}

bool agoraLoaded()
{
    return g_agoraLoaded.load();
}

bool timLoaded()
{
    return g_timLoaded.load();
}

void configureRelay(const QString &url, const QString &key)
{
    {
        Relay &r = relay();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.configured = true;
        r.handedOn = false;
        r.url = url;
        r.key = key;
    }
    // Already in the process (an engine came first, or the program links the layer).
    handRelayOn(RTLD_DEFAULT);
}

} // namespace engineloader
