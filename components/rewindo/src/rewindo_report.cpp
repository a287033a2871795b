// The window's watched ranges: taken from the bar's control on the report
// timer, at a pause, at the end and at the close, read by the one reading of
// watched ranges, and handed to the poster on its thread.
#include "rewindo.h"

#include "configuremanager.h"

#include <QTimer>

namespace {

int g_reportIntervalMs = Rewindo::kReportIntervalMs;

} // namespace

int Rewindo::reportIntervalMs()
{
    return g_reportIntervalMs;
}

void Rewindo::setReportIntervalForTest(int ms)
{
    g_reportIntervalMs = ms > 0 ? ms : kReportIntervalMs;
}

void Rewindo::readConfiguration()
{
    const QJsonObject config = ConfigureManager::Instance().getConfigJson()->JsonObject();
    const QString domain = config.value(QStringLiteral("Config")).toObject().value(QStringLiteral("serverDomain")).toString();
    const QJsonObject api = config.value(QStringLiteral("serverApi")).toObject();
    m_progressUrl = domain + api.value(QStringLiteral("pacelog")).toString();
    m_tokenUrl = domain + api.value(QStringLiteral("getTokenUrl")).toString();
}

PacelogReport::RangeReading Rewindo::rangeReading()
{
    PacelogReport::RangeReading reading;
    reading.keepsLimit = true;
    reading.keepsEmpty = true;
    reading.logsDropped = true;
    return reading;
}

void Rewindo::slotReportTimeout()
{
    const QJsonArray ranges = PacelogReport::reportableRanges(m_playerControl->takePlayedRanges(), rangeReading());
    if (!ranges.isEmpty())
        emit sigStartReport(ranges);
}

void Rewindo::slotPlayerStateChanged(PlayerControl::PlayerState state)
{
    switch (state) {
    case PlayerControl::Playing:
        m_reportTimer->start();
        break;
    case PlayerControl::Paused:
        slotReportTimeout();
        m_reportTimer->stop();
        break;
    case PlayerControl::StoppedAtEnd:
        m_reportTimer->stop();
        slotReportTimeout();
        break;
    }
}
