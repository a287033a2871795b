#pragma once

#include <QMetaType>
#include <QVector>
#include <QtGlobal>

// One watched range of a recording, in play-time milliseconds.
struct ProgressReportSection
{
    qint64 startTime = 0;
    qint64 endTime = 0;
};
Q_DECLARE_TYPEINFO(ProgressReportSection, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(ProgressReportSection)

using ProgressReportSections = QVector<ProgressReportSection>;
