#pragma once

#include "logpipeline.h"

#include <QString>

#include <string>

// The run's log file: lines gathered per batch and written with one call.
class LogFileSink : public LogSink
{
public:
    // Null when the file cannot be opened (created, or appended to when it exists).
    static LogFileSink *open(const QString &path);
    ~LogFileSink() override;

    QString path() const { return m_path; }

    void append(const char *data, size_t size) override;
    void commit() override;
    void appendAtCrash(const char *data, size_t size) override;
    void reportDropped(uint64_t lines) override;

private:
    LogFileSink(int fd, const QString &path);

    int m_fd;
    QString m_path;
    std::string m_batch;
};
