#pragma once

#include "winkeeper_export.h"

#include <QString>

// The client database's own tables: the stored login and the download cache
// ("datacache", one row per downloaded course file). Everything runs on the
// shared SqliteDB of ManagerLibs against PATH::db(), values always bound.
class WINKEEPER_EXPORT DBManager
{
public:
    static const char kLoginTable[];      // "login"
    static const char kDataCacheTable[];  // "datacache"

    // Creates the tables that are missing and adds the download-cache columns
    // that an older database lacks; safe to run at every start. False means
    // the client cannot run.
    static bool initDB();
    static bool initDB(QString &error);

    // The stored login data (a JSON text), one for the client. Reading fails
    // when none has been stored.
    static bool queryLoginTable(QString &data, QString &error);
    static bool updataLoginTable(const QString &data, QString &error);

    DBManager() = delete;
};
