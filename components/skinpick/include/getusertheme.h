#pragma once

#include "skinpick_export.h"

#include "themedownloadtask.h"

#include <QObject>

#include <functional>

class QThread;

// Fetches the signed-in student's skin on a worker thread and answers each
// start with one call of the callback, on the thread that created it.
class SKINPICK_EXPORT GetUserTheme : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(ThemeDownloadTask::State, const QJsonObject &)>;

    explicit GetUserTheme(Callback callback);
    ~GetUserTheme() override;

    void start();

signals:
    void startWork();

private:
    void onFinished(ThemeDownloadTask::State state, const QJsonObject &userTheme);

    Callback m_callback;
    ThemeDownloadTask *m_task = nullptr;
    QThread *m_thread = nullptr;
};
