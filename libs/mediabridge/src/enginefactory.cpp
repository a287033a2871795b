#include "enginefactory.h"

#include "agorasdkwrapper.h"
#include "engineloader.h"
#include "txsdkwrapper.h"

#include <mutex>

namespace mediabridge {

namespace {

std::mutex g_factoryMutex;
EngineFactory g_factory;

} // namespace

std::unique_ptr<TmAvBase> CreateEngine(int sdkType, const char *request)
{
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        if (g_factory)
            return g_factory(sdkType, request);
    }
    // The vendor's library is loaded here, by the first class's engine; a library that
    // could not be loaded makes no engine (its wrapper would hold none).
    if (sdkType == kSdkTrtc) {
        engineloader::trtcEntries();
        if (engineloader::trtcLoaded())
            return std::make_unique<TxSdkWrapper>();
    }
    if (sdkType == kSdkAgora) {
        engineloader::agoraEntries();
        if (engineloader::agoraLoaded())
            return std::make_unique<AgoraSdkWrapper>(request);
    }
    return nullptr;
}

void SetEngineFactoryForTesting(EngineFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

} // namespace mediabridge
