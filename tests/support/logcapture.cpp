#include "logcapture.h"

#include <QAtomicPointer>
#include <QMutexLocker>

namespace {

QAtomicPointer<LogCapture> g_active;

} // namespace

LogCapture::LogCapture(const QByteArray &category)
    : m_category(category)
{
    const bool first = g_active.testAndSetOrdered(nullptr, this);
    Q_ASSERT_X(first, "LogCapture", "one capture at a time");
    Q_UNUSED(first)
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_active.testAndSetOrdered(this, nullptr);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogCapture *capture = g_active.loadAcquire();
    if (!capture)
        return;
    if (capture->m_category.isEmpty() || (context.category && capture->m_category == context.category)) {
        QMutexLocker locker(&capture->m_mutex);
        capture->m_lines.append({type, message});
    }
    if (capture->m_previous)
        capture->m_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&m_mutex);
    QStringList texts;
    for (const Line &line : m_lines)
        texts << line.text;
    return texts;
}

QStringList LogCapture::lines(QtMsgType type) const
{
    QMutexLocker locker(&m_mutex);
    QStringList texts;
    for (const Line &line : m_lines) {
        if (line.type == type)
            texts << line.text;
    }
    return texts;
}

void LogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_lines.clear();
}
