#pragma once
// The files of Mediabridge's log, as the pipeline's writer thread fills them: opened
// with the first line, named from the time of opening, replaced at every 10 MiB.

#include "logpipeline.h"

#include <atomic>
#include <mutex>
#include <string>

namespace mediabridge {

class LogManager;

class LogFile : public LogSink
{
public:
    explicit LogFile(LogManager &manager);
    ~LogFile() override;

    void append(const char *data, size_t size) override;
    void commit() override;
    void appendAtCrash(const char *data, size_t size) override;
    void reportDropped(uint64_t lines) override;

    std::string FileName();

private:
    bool open();
    void close();

    LogManager &m_manager;
    std::string m_batch;
    std::atomic<int> m_fd{-1};
    uint64_t m_bytesWritten = 0;
    std::mutex m_nameMutex;
    std::string m_fileName;
};

} // namespace mediabridge
