// Linked only into tamsohost's test variant: the switches of the host's own
// tests, on as the application object is made; the host program itself knows
// nothing of them. TAMSO_TEST_REPORT_INTERVALS "<live ms>,<playback ms>"
// shortens the study-progress report's intervals, and
// TAMSO_TEST_PLAYER_REPORT_MS the standalone players' report periods, so a test
// sees the posts within seconds instead of minutes.

#include "dualpane.h"
#include "pacelogreport.h"
#include "rewindo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>

namespace {

// The test switches' category, as the client's switches name it.
Q_LOGGING_CATEGORY(lcHostTestSwitches, "tamso.testhook")

void shortenFrameReports()
{
    const QByteArray intervals = qgetenv("TAMSO_TEST_REPORT_INTERVALS");
    if (intervals.isEmpty())
        return;
    const QList<QByteArray> parts = intervals.split(',');
    const int liveMs = parts.value(0).trimmed().toInt();
    const int playbackMs = parts.value(1).trimmed().toInt();
    PacelogReport::setReportIntervalsForTest(liveMs, playbackMs);
    qCInfo(lcHostTestSwitches) << "report intervals for the test:" << liveMs << "ms live," << playbackMs << "ms playback";
}

void shortenPlayerReports()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TAMSO_TEST_PLAYER_REPORT_MS", &ok);
    if (!ok || ms <= 0)
        return;
    Rewindo::setReportIntervalForTest(ms);
    Dualpane::setReportIntervalForTest(ms);
    qCInfo(lcHostTestSwitches) << "standalone players' report period for the test:" << ms << "ms";
}

void installHostTestSwitches()
{
    shortenFrameReports();
    shortenPlayerReports();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installHostTestSwitches)
