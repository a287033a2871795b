#pragma once

// Marks that a program runs once for a name, as a named one-byte shared
// memory object does on Windows: here a lock that the system holds for this
// process on a file named after the key in the temporary folder. The system
// drops it when the process ends, however it ends, so a crashed program
// never blocks the next start; and only the name decides, so two names never
// meet (a System V segment's key comes from a file's inode number and can
// meet another program's). A started child process does not inherit it.
//
// A static library of its own (system_instancelock), so the updater, which
// loads no shared library of the product, links it too.

#include <QString>

class InstanceLock
{
public:
    enum class Result {
        Acquired,
        HeldElsewhere,
        Failed,
    };

    explicit InstanceLock(const QString &key);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Acquired also when this object holds the lock already.
    Result tryLock();
    // Gives the lock back and removes its file.
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

    QString key() const { return m_key; }
    // The lock's file: the key with anything but [A-Za-z0-9._-] as "_".
    QString fileName() const { return m_fileName; }
    QString errorString() const { return m_error; }

private:
    QString m_key;
    QString m_fileName;
    QString m_error;
    int m_fd = -1;
};
