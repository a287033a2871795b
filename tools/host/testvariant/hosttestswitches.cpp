// Linked only into the host's test variant (tamsohost_testvariant): the
// standalone players' report periods a test may shorten, named in
// TAMSO_TEST_PLAYER_REPORT_MS, as the application object is made. The host
// program itself knows nothing of it.

#include "dualpane.h"
#include "rewindo.h"

#include <QCoreApplication>

namespace {

void shortenPlayerReports()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TAMSO_TEST_PLAYER_REPORT_MS", &ok);
    if (!ok || ms <= 0)
        return;
    Rewindo::setReportIntervalForTest(ms);
    Dualpane::setReportIntervalForTest(ms);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(shortenPlayerReports)
