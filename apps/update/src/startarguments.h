#pragma once

// The updater's command line: eight positional arguments after the program
//   1 product id, 2 package address, 3 mode ("check", "update", "reminder"),
//   4 installed version, 5 offered version, 6 server name, 7 product name,
//   8 update notes
// carried to the rest of the updater as application properties.

#include <QString>
#include <QStringList>

namespace updater {

class StartArguments
{
public:
    static constexpr int kArgumentCount = 8;

    enum ExitCode {
        ArgumentsLost = -1,  // fewer once the platform's own options are taken out
        TooFewArguments = 1,
        UnknownMode = 2,
    };

    // Before the arguments are read: a package address of the service, and
    // versions that any real start replaces.
    static void setDefaults();
    // arguments: the application's argument list, the program first.
    static void store(const QStringList &arguments);
    // The dialog's first state for a mode word (compared exactly); -1 for
    // any other word.
    static int firstState(const QString &mode);
};

} // namespace updater
