// SEI insertion per encoded frame: the engine's writer puts a 1 KB message in front
// of a 100 KB frame (what the encoder thread pays for every frame while a message is
// pending), against a plain copy of the same frame into a buffer allocated like the
// real one: the same size (so the allocator places it the same way relative to the
// frame) and the frame at the same offset. A baseline buffer of the frame's own size
// lands a few bytes off the source on the 4 KiB page grid, where copies run slow, and
// would flatter the insertion. Goal: at most 1.5 times the copy.

#include "seiencodedata.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

using namespace mediabridge;

namespace {

constexpr size_t kPayloadBytes = 1024;
constexpr size_t kFrameBytes = 100 * 1024;
// The SEI unit the writer puts in front: header, size bytes, payload, trailing bits.
constexpr size_t kUnitBytes = kPayloadBytes + 8 + kPayloadBytes / 255;

// The encoder's buffers: grown once, then reused frame after frame.
class FrameBuffer : public liteav::EncodedBuffer
{
public:
    uint8_t *data() override { return m_bytes.data(); }
    const uint8_t *cdata() const override { return m_bytes.data(); }
    size_t size() const override { return m_bytes.size(); }
    void setSize(size_t size) override { m_bytes.resize(size); }
    void ensureCapacity(size_t capacity) override { m_bytes.reserve(capacity); }

private:
    std::vector<uint8_t> m_bytes;
};

void fillFrame(FrameBuffer &frame)
{
    frame.setSize(kFrameBytes);
    for (size_t i = 0; i < kFrameBytes; ++i)
        frame.data()[i] = static_cast<uint8_t>(i * 131 + 7);
}

void BM_SeiInsertion(benchmark::State &state)
{
    std::vector<uint8_t> payload(kPayloadBytes);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>('a' + i % 26);
    SeiEncodeData store;
    store.SetPayload(payload.data(), static_cast<uint32_t>(payload.size()), 0);

    FrameBuffer origin, processed;
    fillFrame(origin);
    liteav::EncodedFrame frame;
    frame.streamType = 0;
    frame.originData = &origin;
    frame.processedData = &processed;
    for (auto _ : state) {
        const bool inserted = store.onEncodedVideo(frame);
        benchmark::DoNotOptimize(inserted);
        benchmark::DoNotOptimize(processed.data());
        benchmark::ClobberMemory();
    }
    if (processed.size() != kFrameBytes + kUnitBytes)
        state.SkipWithError("unexpected output size");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(processed.size()));
}
BENCHMARK(BM_SeiInsertion);

void BM_PlainFrameCopy(benchmark::State &state)
{
    FrameBuffer origin, processed;
    fillFrame(origin);
    for (auto _ : state) {
        processed.setSize(kUnitBytes + origin.size());
        processed.ensureCapacity(kUnitBytes + origin.size());
        std::memcpy(processed.data() + kUnitBytes, origin.cdata(), origin.size());
        benchmark::DoNotOptimize(processed.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(processed.size()));
}
BENCHMARK(BM_PlainFrameCopy);

// Both in every iteration, so a busy machine slows them alike; ratio is the
// insertion's time over the copy's.
void BM_SeiAgainstFrameCopy(benchmark::State &state)
{
    std::vector<uint8_t> payload(kPayloadBytes);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>('a' + i % 26);
    SeiEncodeData store;
    store.SetPayload(payload.data(), static_cast<uint32_t>(payload.size()), 0);
    FrameBuffer origin, processed, copied;
    fillFrame(origin);
    liteav::EncodedFrame frame;
    frame.streamType = 0;
    frame.originData = &origin;
    frame.processedData = &processed;
    double seiNs = 0, copyNs = 0;
    constexpr int kRounds = 64;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            benchmark::DoNotOptimize(store.onEncodedVideo(frame));
            benchmark::ClobberMemory();
        }
        auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            copied.setSize(kUnitBytes + origin.size());
            copied.ensureCapacity(kUnitBytes + origin.size());
            std::memcpy(copied.data() + kUnitBytes, origin.cdata(), origin.size());
            benchmark::DoNotOptimize(copied.data());
            benchmark::ClobberMemory();
        }
        auto end = std::chrono::steady_clock::now();
        seiNs += std::chrono::duration<double, std::nano>(middle - start).count();
        copyNs += std::chrono::duration<double, std::nano>(end - middle).count();
    }
    state.counters["sei_ns"] = seiNs / (double(state.iterations()) * kRounds);
    state.counters["copy_ns"] = copyNs / (double(state.iterations()) * kRounds);
    state.counters["ratio"] = seiNs / copyNs;
}
BENCHMARK(BM_SeiAgainstFrameCopy);

} // namespace

BENCHMARK_MAIN();
