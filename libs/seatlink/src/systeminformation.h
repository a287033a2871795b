#pragma once
// The machine facts the audience engine writes to the log when it is made: the
// Windows version, the processor, the memory and the time since the system started.

#include <cstdint>
#include <string>
#include <vector>

struct SystemInformation {
    std::string productName;
    std::string releaseId;
    std::string currentBuildNumber;
    uint32_t ubr = 0;
    bool processorKnown = false;
    std::string processorName;
    bool memoryKnown = false;
    uint64_t totalMemoryBytes = 0;
    uint64_t availableMemoryBytes = 0;
    uint64_t upTimeMs = 0;

    // Texts are cut as the fixed buffers of the version and processor reads cut them.
    static SystemInformation ofThisMachine();

    // The four log lines: version, processor, memory, up time.
    std::vector<std::string> lines() const;
};
