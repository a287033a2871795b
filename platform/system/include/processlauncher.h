#pragma once

// Starting another program, as the Windows shell does it: a result above 32
// is success, below is the reason. The program runs detached from us.

#include "system_export.h"

#include <QString>
#include <QStringList>

class SYSTEM_EXPORT ProcessLauncher
{
public:
    // Results, with the shell's numbers.
    enum Result {
        FileNotFound = 2,
        PathNotFound = 3,
        AccessDenied = 5,   // also what a refused elevation gives
        BadFormat = 11,     // not a program
        NoAssociation = 31, // nothing to open the file with
        Started = 42,
    };

    static bool succeeded(int result) { return result > 32; }

    static constexpr const char *kElevatedVariable = "TAMSO_ELEVATED";

    // operation "open" or "runas" (start with elevated rights; on this system
    // the program asks for rights itself, so it starts as "open" and finds
    // kElevatedVariable set to "1" in its environment, where a program on the
    // original platform would find an elevated token). Arguments
    // go to the program one by one: nothing is parsed or run by a shell.
    // directory empty: the program's own folder. A file that is not a program
    // is opened with the desktop's handler when operation is "open".
    static int shellExecute(const QString &operation, const QString &file, const QStringList &arguments = {},
                            const QString &directory = QString(), qint64 *pid = nullptr);
    static QString resultText(int result);
};
