#include "enginefactory.h"

#include "agorasdkwrapper.h"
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
    if (sdkType == kSdkTrtc)
        return std::make_unique<TxSdkWrapper>();
    if (sdkType == kSdkAgora)
        return std::make_unique<AgoraSdkWrapper>(request);
    return nullptr;
}

void SetEngineFactoryForTesting(EngineFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

} // namespace mediabridge
