#include "atrion/pacelogreport.h"

namespace atrion {

PacelogReport::PacelogReport(QObject *parent) : QObject(parent) {}

PacelogReport::~PacelogReport() = default;

void PacelogReport::beginReport(LiveMode mode)
{
    record(QStringLiteral("beginReport %1").arg(int(mode)));
    // Above the four modes nothing reports.
    m_reporting = int(mode) >= ThreeSplitLive && int(mode) <= WholeBodyPlayback;
    m_mode = mode;
}

void PacelogReport::endReport()
{
    record(QStringLiteral("endReport"));
    m_reporting = false;
}

void PacelogReport::setLastDuration(qint64 startMs)
{
    record(QStringLiteral("setLastDuration %1").arg(startMs));
    m_lastDurationMs = startMs;
}

void PacelogReport::appendSection(qint64 startMs, qint64 endMs)
{
    record(QStringLiteral("appendSection %1 %2").arg(startMs).arg(endMs));
}

void PacelogReport::playbackProgress()
{
    record(QStringLiteral("playbackProgress"));
}

void PacelogReport::reset()
{
    record(QStringLiteral("reset"));
    m_lastDurationMs = 0;
}

} // namespace atrion
