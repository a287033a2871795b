#pragma once
// Which engine Initialize makes for an "sdkType".

#include <functional>
#include <memory>

namespace mediabridge {

class TmAvBase;

constexpr int kSdkTrtc = 1;
constexpr int kSdkAgora = 2;

// 1: the TRTC engine; 2: the Agora engine, constructed with the Initialize request;
// any other type: none.
std::unique_ptr<TmAvBase> CreateEngine(int sdkType, const char *request);

// Test seam: engines come from `factory` until it is cleared (an empty function).
using EngineFactory = std::function<std::unique_ptr<TmAvBase>(int sdkType, const char *request)>;
void SetEngineFactoryForTesting(EngineFactory factory);

} // namespace mediabridge
