/*
 * Holds the shared cloud in an atomic pointer, so that once it is set, callers get it without
 * taking the mutex.
 */
#include "trtcmaincloud.h"

#include "engineloader.h"

#include <atomic>
#include <mutex>

namespace mediabridge {

namespace {
std::mutex g_mutex;
std::atomic<trtc::ITRTCCloud *> g_mainCloud{nullptr};
}

trtc::ITRTCCloud *MainCloud()
{
    if (trtc::ITRTCCloud *cloud = g_mainCloud.load(std::memory_order_acquire))
        return cloud;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Checked again under the lock, as another thread may have stored the cloud meanwhile. A null
    // result is not remembered: the next call asks again.
    if (!g_mainCloud.load())
        g_mainCloud.store(engineloader::trtcEntries().sharedCloud(), std::memory_order_release);
    return g_mainCloud.load();
}

void ReleaseMainCloud()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The exchange lets only a call that finds a cloud destroy it; a repeated release does
    // nothing.
    if (g_mainCloud.exchange(nullptr))
        engineloader::trtcEntries().destroySharedCloud();
}

} // namespace mediabridge
