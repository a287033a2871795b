/*
 * Hands out the shared database and file services; the database object lives as long as the
 * singleton, so callers borrow its pointer.
 */
#include "managerlibs.h"

#include "filemanager.h"
#include "sqlitedb.h"

ManagerLibs &ManagerLibs::Instance()
{
    static ManagerLibs instance;
    return instance;
}

ManagerLibs::ManagerLibs()
    : m_sqliteDB(new SqliteDB)
{
}

ManagerLibs::~ManagerLibs()
{
    delete m_sqliteDB;
}

SqliteDB *ManagerLibs::getSqliteDB()
{
    return m_sqliteDB;
}

FileManager *ManagerLibs::getFileManager()
{
    return &FileManager::Instance();
}
