#pragma once

// Uploads the files of a log folder, one request per file, each with the
// user's mobile number, so support can find a user's logs.

#include <QString>

class LogSender
{
public:
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    static constexpr int kUploadTimeoutMs = 60000;

    struct Result
    {
        int sent = 0;
        int failed = 0;
        int skipped = 0; // too large, unreadable or not a plain file
    };

    explicit LogSender(const QString &uploadUrl);

    // The configured address: "Config"/"logUploadUrl", relative to the server
    // domain unless it is absolute.
    static QString configuredUrl();

    Result send(const QString &mobile, const QString &logFolder);

private:
    bool upload(const QString &mobile, const QString &filePath);

    QString m_url;
};
