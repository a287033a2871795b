// The dump script of the client database's repair, as the repair reads it back:
// the sqlite3 shell writes it from a damaged file, so its lines are whatever the
// damaged pages held. The closing ROLLBACK becomes COMMIT and the rows are
// counted; nothing else of the script changes.

#include "fuzzapp.h"
#include "fuzztarget.h"

#include "databaserepair.h"
#include "tempappenvironment.h"

#include <QFile>

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Core);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempAppEnvironment folder;
    FUZZ_CHECK(folder.isValid(), "no application folder");
    DatabaseRepair repair(folder.filePath(QStringLiteral("data")));
    const QString script = QStringLiteral("data/") + DatabaseRepair::scriptFileName();
    const QByteArray dump(reinterpret_cast<const char *>(data), int(size));
    FUZZ_CHECK(folder.writeFile(script, dump), "cannot write the dump");

    FUZZ_CHECK(repair.rewriteRepairScript(), "a readable dump was not rewritten");
    const QByteArray rewritten = folder.readFile(script);
    if (rewritten != dump) {
        // The line where they part is the last one, it rolled back and now commits.
        int same = 0;
        while (same < dump.size() && same < rewritten.size() && dump.at(same) == rewritten.at(same))
            ++same;
        const int lineStart = same == 0 ? 0 : dump.lastIndexOf('\n', same - 1) + 1;
        const QByteArray tail = dump.mid(lineStart);
        int end = tail.size();
        while (end > 0 && (tail.at(end - 1) == '\n' || tail.at(end - 1) == '\r'))
            --end;
        FUZZ_CHECK(tail.startsWith("ROLLBACK;") && !tail.left(end).contains('\n'), "a line other than the last changed");
        FUZZ_CHECK(rewritten == dump.left(lineStart) + "COMMIT;" + tail.mid(end), "the last line does not commit");
    }

    const qint64 rows = DatabaseRepair::countDumpRows(repair.scriptPath());
    FUZZ_CHECK(rows >= 0 && rows <= rewritten.count('\n') + 1, "more rows than lines");
    return 0;
}
