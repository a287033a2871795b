#pragma once

#include "foundation_export.h"

#include <QString>

// Plain file and INI access for the pages and the client. A relative path resolves against
// the application folder (PATH::appDir). Text is UTF-8. Each operation reports failure by
// its result and a readable error text.
class FOUNDATION_EXPORT FileManager
{
public:
    FileManager() = default;
    static FileManager &Instance();
    static FileManager *getInstance();

    // Makes sure the file exists (creating it and its folder when missing) and can be read
    // and written.
    bool openFile(const QString &path, QString &error);
    bool readFile(const QString &path, QString &content, QString &error);
    // Replaces the file's content (atomically, folders created on the way). Nonzero on
    // success: the number of bytes written, at least 1.
    long writeFile(const QString &path, const QString &content, QString &error);
    // Adds to the end of the file (created when missing). Nonzero on success as above.
    long appendFile(const QString &path, const QString &content, QString &error);
    bool deleteFile(const QString &path, QString &error);
    bool existFile(const QString &path);
    // key is "section/name" ("AppInfo/version"); a key without section lives in [General].
    // A missing file or key is a failure.
    bool readINI(const QString &iniPath, const QString &key, QString &value, QString &error);
    bool writeINI(const QString &iniPath, const QString &key, const QString &value, QString &error);

    static QString resolve(const QString &path);
};
