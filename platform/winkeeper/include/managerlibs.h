#pragma once

#include "filemanager.h"
#include "sqlitedb.h"
#include "winkeeper_export.h"

// The database and file services that every library shares, so that one
// SqliteDB serialises the access to the client database. GUI thread only.
class WINKEEPER_EXPORT ManagerLibs
{
public:
    static ManagerLibs &Instance();

    SqliteDB *getSqliteDB();
    FileManager *getFileManager();

    ManagerLibs(const ManagerLibs &) = delete;
    ManagerLibs &operator=(const ManagerLibs &) = delete;

private:
    ManagerLibs();
    ~ManagerLibs();

    SqliteDB *m_sqliteDB;
};
