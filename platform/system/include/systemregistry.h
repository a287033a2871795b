#pragma once

// The registry values the product writes, kept in settings files of the user's
// settings folder and written through at once, one file per hive: nothing is
// ever written to a system-wide folder, whoever runs the client. Both views of
// a 64-bit system are kept apart as the registry keeps them.

#include "system_export.h"

#include <QString>
#include <QVariant>

class SYSTEM_EXPORT SystemRegistry
{
public:
    enum class Hive { LocalMachine, CurrentUser };
    enum class View { Native, Registry64 };

    // Key paths use backslashes, as in "SOFTWARE\\Microsoft\\...".
    static bool setValue(Hive hive, View view, const QString &keyPath, const QString &name, const QVariant &value);
    static QVariant value(Hive hive, View view, const QString &keyPath, const QString &name,
                          const QVariant &defaultValue = QVariant());
    static bool removeKey(Hive hive, View view, const QString &keyPath);
    // Writes what is pending; false when the file cannot be written (no rights).
    static bool flush(Hive hive);

    static QString settingsFile(Hive hive);
};
