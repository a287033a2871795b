#pragma once

#include "foundation_export.h"
#include "logpipeline.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>

// Exported for the browser layer, whose page log is such a file too.
//
// A log file the pipeline's writer fills: lines gathered per batch and written with one
// call. With a size limit, a file that has reached it is moved aside to rolledPath()
// (replacing the one there) before the next line, and begun anew: the two hold at most
// about twice the limit.
//
// A process killed while it writes can leave its file ending inside a line: the kernel
// stops a write at a page boundary once the process is to die. Such a torn tail was
// never a whole line of the log; it goes when the file is next opened, or swept by
// repairTornFiles, unless a live writer holds the file (each sink holds a shared lock
// on its file while open).
class FOUNDATION_EXPORT LogFileSink : public LogSink
{
public:
    // Null when the file cannot be opened (created, or appended to when it exists).
    // maxBytes 0: the file grows without a limit.
    static LogFileSink *open(const QString &path, uint64_t maxBytes = 0);
    ~LogFileSink() override;

    // "cef.log" -> "cef.1.log"
    static QString rolledPath(const QString &path);

    // Cuts the torn last line off each file of the folder whose name matches the
    // wildcard and that no live writer holds; the number of files cut.
    static int repairTornFiles(const QString &folder, const QString &nameFilter);

    QString path() const { return m_path; }

    void append(const char *data, size_t size) override;
    void commit() override;
    void appendAtCrash(const char *data, size_t size) override;
    void reportDropped(uint64_t lines) override;

private:
    LogFileSink(int fd, const QString &path, uint64_t maxBytes, uint64_t bytes);
    void rollOver();

    std::atomic<int> m_fd;
    const QString m_path;
    const uint64_t m_maxBytes;
    uint64_t m_bytes; // in the file and the batch
    std::string m_batch;
};
