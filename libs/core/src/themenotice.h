#pragma once

#include "themedownloadtask.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class GetUserTheme;
class QCefView;

// The student's player theme notice: pushes the skin code to the web view of
// the open classroom or player window once its page has loaded, retrying on a
// timer, then fetches the student's skin and notices a changed one again.
// The dispatcher's theme operations hand over to it. GUI thread only, except
// onFetched, which the fetcher may call from its worker thread.
class ThemeNotice : public QObject
{
public:
    static ThemeNotice &instance();

    // The name under which the window registry knows the view that takes
    // the notice; the class-entry commands write it.
    void setTargetName(const QString &name);
    QString targetName() const;
    // The view last found under the target name.
    QCefView *view() const;

    // Notices the cached skin, or fetches at once when none is cached.
    void start();
    // One step of the retry loop.
    void retry(const QString &skinCode, int attempt);
    // The notice itself, and the classroom's camera cover in that skin.
    void notify(QCefView *view, const QString &skinCode);
    // The end of a fetch.
    void onFetched(ThemeDownloadTask::State state, const QJsonObject &userTheme);

    // The notice retries every kIntervalMs and gives up when the attempt
    // count reaches kAttempts; tests may shorten the wait.
    static constexpr int kIntervalMs = 500;
    static constexpr int kAttempts = 25;
    static void setIntervalForTest(int ms);
    // How often the fetch was started and answered (for tests).
    int fetchCount() const { return m_fetchCount; }
    int answerCount() const { return m_answerCount; }

private:
    ThemeNotice();
    ~ThemeNotice() override;
    Q_DISABLE_COPY(ThemeNotice)

    void startFetch();

    GetUserTheme *m_fetcher = nullptr;
    QPointer<QCefView> m_view;
    QString m_targetName;
    int m_fetchCount = 0;
    int m_answerCount = 0;
};
