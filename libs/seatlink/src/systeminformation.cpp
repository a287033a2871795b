/*
 * Takes a snapshot of the machine's facts and turns it into log text in two separate steps.
 * ofThisMachine asks SystemFacts once for each group of facts and keeps plain values with a flag
 * for the groups that may be missing; lines then formats those stored values alone, so repeated
 * calls on an unchanged object give the same text.
 */
#include "systeminformation.h"

#include "systemfacts.h"
#include "textbuffer.h"

#include <cstdio>
#include <sstream>

namespace {

// The sizes of the buffers the values are read into.
constexpr size_t kValueBufferSize = 260;
constexpr size_t kMemoryTextBufferSize = 256;
constexpr double kBytesPerGiB = 1024.0 * 1024.0 * 1024.0;

// Every text from SystemFacts passes through here, so at most 259 bytes of UTF-8 are kept and the
// last byte stays free for the terminator.
std::string valueText(const QString &value)
{
    return cutToBuffer(value.toStdString(), kValueBufferSize);
}

} // namespace

SystemInformation SystemInformation::ofThisMachine()
{
    SystemInformation info;
    const SystemFacts::WindowsVersion version = SystemFacts::windowsVersion();
    info.productName = valueText(version.productName);
    info.releaseId = valueText(version.releaseId);
    info.currentBuildNumber = valueText(version.currentBuildNumber);
    info.ubr = version.ubr;
    if (const auto processor = SystemFacts::processorName()) {
        info.processorKnown = true;
        info.processorName = valueText(*processor);
    }
    if (const auto memory = SystemFacts::memory()) {
        info.memoryKnown = true;
        info.totalMemoryBytes = memory->totalBytes;
        info.availableMemoryBytes = memory->availableBytes;
    }
    info.upTimeMs = SystemFacts::tickCount64();
    return info;
}

std::vector<std::string> SystemInformation::lines() const
{
    std::vector<std::string> lines;
    lines.push_back("系统信息：" + productName + "(" + releaseId + ") OS内部版本: " + currentBuildNumber + "."
                    + std::to_string(ubr));
    lines.push_back("处理器：" + (processorKnown ? processorName : std::string("unkown")));
    std::string memory = "unkown";
    if (memoryKnown) {
        char text[kMemoryTextBufferSize] = {};
        // With 17179869184 bytes installed and 8589934592 available, dividing by 1024 three times
        // gives "16.00 GB (8.00 GB可用)".
        std::snprintf(text, sizeof text, "%.2f GB (%.2f GB可用)", double(totalMemoryBytes) / kBytesPerGiB,
                      double(availableMemoryBytes) / kBytesPerGiB);
        memory = text;
    }
    lines.push_back("已安装的内存：" + memory);
    // Whole seconds, split by remainders and without leading zeros: 93784000 ms is 93784 s,
    // written as 1 day and "2:3:4".
    const uint64_t s = upTimeMs / 1000;
    std::ostringstream upTime;
    upTime << "系统已运行了 " << s / 86400 << " 天 " << (s % 86400) / 3600 << ":" << (s % 3600) / 60 << ":" << s % 60;
    lines.push_back(upTime.str());
    return lines;
}
