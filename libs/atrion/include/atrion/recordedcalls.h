#pragma once

#include "atrion_export.h"

#include <QString>
#include <QStringList>

namespace atrion {

// What a window or dialog of the frame was asked, in order, one line per call
// ("setLessonName 数学"): the frame's stand-ins keep it, so a test or the host
// can tell what the controller did with them before the window itself is built.
class ATRION_EXPORT RecordedCalls
{
public:
    virtual ~RecordedCalls();

    const QStringList &calls() const { return m_calls; }
    // The calls whose line starts with name (the name alone or with its arguments).
    QStringList callsOf(const QString &name) const;
    void clearCalls() { m_calls.clear(); }

protected:
    void record(const QString &call) { m_calls.append(call); }

private:
    QStringList m_calls;
};

} // namespace atrion
