// Linked only into tamsohost's test variant: the switches of the host's own
// tests, on as the application object is made. TAMSO_TEST_REPORT_INTERVALS
// "<live ms>,<playback ms>" shortens the study-progress report's intervals, so
// a test sees the frame's posts within seconds instead of minutes.

#include "pacelogreport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>

namespace {

// The test switches' category, as the client's switches name it.
Q_LOGGING_CATEGORY(lcHostTestSwitches, "tamso.testhook")

void installHostTestSwitches()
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

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installHostTestSwitches)
