#include "logcapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The capture in place and the handler it stands in front of. A thread may still
// be inside the handler when the capture goes: under this lock it either adds its
// line first or finds no capture, and its line still reaches the handler put back.
QMutex g_lock;
LogCapture *g_active = nullptr;
QtMessageHandler g_previous = nullptr;

} // namespace

LogCapture::LogCapture(const QByteArray &category)
    : m_category(category)
{
    QMutexLocker locker(&g_lock);
    Q_ASSERT_X(!g_active, "LogCapture", "one capture at a time");
    g_previous = qInstallMessageHandler(&LogCapture::handle);
    g_active = this;
}

LogCapture::~LogCapture()
{
    QMutexLocker locker(&g_lock);
    qInstallMessageHandler(g_previous);
    g_active = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker locker(&g_lock);
        previous = g_previous;
        LogCapture *capture = g_active;
        if (capture
            && (capture->m_category.isEmpty() || (context.category && capture->m_category == context.category)))
            capture->m_lines.append({type, message});
    }
    if (previous)
        previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&g_lock);
    QStringList texts;
    for (const Line &line : m_lines)
        texts << line.text;
    return texts;
}

QStringList LogCapture::lines(QtMsgType type) const
{
    QMutexLocker locker(&g_lock);
    QStringList texts;
    for (const Line &line : m_lines) {
        if (line.type == type)
            texts << line.text;
    }
    return texts;
}

void LogCapture::clear()
{
    QMutexLocker locker(&g_lock);
    m_lines.clear();
}
