#include "getusertheme.h"

#include <QThread>

GetUserTheme::GetUserTheme(Callback callback)
    : m_callback(std::move(callback)), m_task(new ThemeDownloadTask), m_thread(new QThread)
{
    m_task->moveToThread(m_thread);
    connect(this, &GetUserTheme::startWork, m_task, &ThemeDownloadTask::getUserTheme);
    connect(m_task, &ThemeDownloadTask::getUserThemeFinished, this, &GetUserTheme::onFinished);
}

GetUserTheme::~GetUserTheme()
{
    m_thread->quit();
    m_thread->wait();
    delete m_task;
    delete m_thread;
}

void GetUserTheme::start()
{
    // The thread stays up between fetches: quitting it after each answer
    // could swallow a start that arrives while it winds down.
    m_thread->start(QThread::InheritPriority);
    emit startWork();
}

void GetUserTheme::onFinished(ThemeDownloadTask::State state, const QJsonObject &userTheme)
{
    if (m_callback)
        m_callback(state, userTheme);
}
